// "Pré-visualizar" of the routing window: the preview of a return before "&Processar Retorno" imports it.
#include "ui/RouteReturns.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "planners/roadnet/RoadnetReturnImport.h"
#include "planners/visilog/VisilogReturnImport.h"
#include "planners/ImportPreview.h"
#include "planners/RouteReturnOperations.h"
#include "planners/RoutingContext.h"
#include "planners/visilog/U_RoterizacaoVisilogWS.h"
#include "ui/RoutingConsole.h"
#include "ui/U_ImportacaoPathFindRotas.h"
#include "ui/U_ImportacaoRoadnetRotas.h"
#include "ui/U_ImportacaoVisilogRotas.h"
#include "ui/U_PreVisualizacaoRetorno.h"

#include <QApplication>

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
    if (!result.run)
        return;
    const double code = double(result.outcome.code());
    if (m_importFinished) {
        m_importFinished(*result.run, code);
    } else if (result.showsInconsistencies() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (auto* pathFind = dynamic_cast<PathFindReturnImport*>(result.run.get())) {
            TF_ImportacaoPathFindRotas importWindow(*pathFind, m_dialogs, m_owner);
            showModal(importWindow);
        } else if (auto* roadnet = dynamic_cast<RoadnetReturnImport*>(result.run.get())) {
            TF_ImportacaoRoadnetRotas importWindow(*roadnet, m_dialogs, m_owner);
            showModal(importWindow);
        } else if (auto* visilog = dynamic_cast<VisilogReturnImport*>(result.run.get())) {
            TF_ImportacaoVisilogRotas importWindow(*visilog, m_dialogs, m_owner);
            showModal(importWindow);
        }
    }
    m_console.reopenReturnList();
}
