// "Pré-visualizar" of the routing window: the preview of a return before "&Processar Retorno" imports it.
#include "ui/RouteReturns.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "planners/ImportPreview.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"
#include "ui/RoutingConsole.h"
#include "ui/U_PreVisualizacaoRetorno.h"

void RouteReturns::PreVisualizarRetorno()
{
    // Only the file and Visilog imports can be previewed: the Ravex return runs in the monitoring window.
    const PlannerCapabilities& capabilities = m_console.capabilities();
    if (!capabilities.processarRetorno || !capabilities.previewsReturn)
        return;
    const std::optional<ImportRequest> request = importRequest();
    if (!request)
        return;
    RoutingContext context = m_console.context(m_dialogs);
    const ImportPreview preview = previewReturn(context, *request);
    m_lastPreview = std::make_unique<ImportPreview>(preview);
    if (!preview.outcome.ran()) {
        m_dialogs.warning(visilog_ws::MensagemSemRotas);
        return;
    }
    TF_PreVisualizacaoRetorno window(preview, m_owner);
    showModal(window);
    if (window.result() != QDialog::Accepted)
        return;

    // The user chose to import what was shown: the real import, with its own questions and messages.
    const ImportResult result = importReturn(context, *request);
    if (!result.outcome.ran())
        return;
    showImported(result);
    m_console.reopenReturnList();
}
