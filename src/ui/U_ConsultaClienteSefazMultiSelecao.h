#pragma once

#include "ui/C_Form5.h"

#include <QColor>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class SefazOrderCheck;
class TF_SEFAZ;
namespace db {
class Dataset;
class Session;
}
namespace platform {
class DatasetGrid;
class Progress;
}

// Shows the registration check of the selected pending orders while it runs: progress text and bar,
// and one coloured line per order examined. The check itself is SefazOrderCheck.
class TF_ConsultaClienteSefazMultiSelecao : public TF_Single_Form5 {
    Q_OBJECT
public:
    // company: whose parameters the registration queries use.
    TF_ConsultaClienteSefazMultiSelecao(db::Session& session, qint64 company, QWidget* parent = nullptr);
    ~TF_ConsultaClienteSefazMultiSelecao() override;

    QLabel* lblConsultandoPedido = nullptr;
    QProgressBar* barraProgressoConsulta = nullptr;
    db::Dataset* memPedidos = nullptr;
    platform::DatasetGrid* cxGridConsulta = nullptr;

    // Opens the window modally and runs the check when some selected order needs it; otherwise
    // returns at once without showing anything.
    void gerenciaConsultaClienteSefaz(db::Dataset& pedidos);
    // The check over the order list handed to gerenciaConsultaClienteSefaz.
    void consultarDadosSefaz();

    bool bloqueado() const;
    bool checkFinished() const { return m_finished; }
    TF_SEFAZ& sefaz() { return *m_sefaz; }

    // Text colour of a result row by its COR; nullopt keeps the grid's colour.
    static std::optional<QColor> corDaLinha(const QString& cor);

    // Replaces the modal run (exec) of the window, so tests can drive it without blocking.
    using ModalRunner = std::function<void(TF_ConsultaClienteSefazMultiSelecao&)>;
    static void setModalRunner(ModalRunner runner);

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    class ProgressDisplay;

    std::optional<QColor> cxGridConsultaViewCustomDrawCell(int datasetRow) const;
    void startCheck();

    db::Session& m_session;
    db::Dataset* m_pedidos = nullptr;
    std::unique_ptr<ProgressDisplay> m_progress;
    std::unique_ptr<TF_SEFAZ> m_sefaz;
    std::unique_ptr<SefazOrderCheck> m_check;
    bool m_started = false;
    bool m_finished = false;
};
