#pragma once

#include "core/Layouts.h"
#include "ui/C_Form5.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace db {
class Dataset;
class Session;
}
namespace platform {
class DatasetGrid;
}
class QLabel;
class QPushButton;
class RoutedDetails;
class RoutePictureView;
class TF_IntegracaoMonitoramentoViagens;

// "Pedidos Detalhes": the manifests holding the orders of one imported return and, under the
// manifest chosen, its orders. Only reads.
class TF_RoteirizadosDetalhes : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_RoteirizadosDetalhes(db::Session& session, QWidget* parent = nullptr);
    ~TF_RoteirizadosDetalhes() override;

    // The return register list whose current row is shown.
    void setMasterSource(db::Dataset* registerList) { m_masterSource = registerList; }
    // "ID Ravex" columns are shown for the Ravex 2.0 layout only.
    void setLayoutExportacao(RoutingLayout layout) { m_layout = layout; }

    void FormShow() override;

    // Opens the trip-monitoring window on the manifest under the cursor, for the return's company.
    void btnMonitoramentoClick();
    // Shows the monitoring window modally; the default runs its own event loop.
    void setShowMonitoring(std::function<void(TF_IntegracaoMonitoramentoViagens&)> hook) { m_showMonitoring = std::move(hook); }

    RoutedDetails& details() { return *m_details; }
    platform::DatasetGrid* masterGrid() const { return m_masterGrid; }
    platform::DatasetGrid* detailGrid() const { return m_detailGrid; }
    // The route picture of the manifest under the cursor.
    RoutePictureView* routePicture() const { return m_routePicture; }
    QLabel* lblRetorno = nullptr;
    QPushButton* btnMonitoramento = nullptr;

private:
    void masterRowChanged(int row);

    db::Session& m_session;
    std::function<void(TF_IntegracaoMonitoramentoViagens&)> m_showMonitoring;
    std::unique_ptr<RoutedDetails> m_details;
    QPointer<db::Dataset> m_masterSource;
    RoutingLayout m_layout = RoutingLayout::Nenhum;
    platform::DatasetGrid* m_masterGrid = nullptr;
    platform::DatasetGrid* m_detailGrid = nullptr;
    RoutePictureView* m_routePicture = nullptr;
};
