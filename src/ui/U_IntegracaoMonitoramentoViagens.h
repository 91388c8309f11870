#pragma once

#include "monitoring/TripOperations.h"
#include "ui/C_Form5.h"

#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>

namespace db {
class Session;
}
namespace platform {
class Dialogs;
}
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

// "Integração Monitoramento de Viagens": the trip operations of one load manifest ("Envia", "Resolve",
// "Cancela") with their coloured log. An opener sets the company, the manifest and optionally its own
// name, then shows the window; a batch caller hides both panels and calls a handler itself. One
// operation at a time: the commands stay off while one runs.
class TF_IntegracaoMonitoramentoViagens : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Questions go through dialogs when given (tests), else through message boxes of this window.
    explicit TF_IntegracaoMonitoramentoViagens(db::Session& session, QWidget* parent = nullptr,
                                               platform::Dialogs* dialogs = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    qint64 vCodigoEmpresa = 0;
    qint64 vSequencialRomaneio = 0;
    qint64 vSequencialPedido = 0;
    qint64 vCodigoEquipamento = 0; // the vehicle of "Envia Carga"
    qint64 vidRetornoRoteirizador = 0; // the Ravex route of "Cancela Rota"
    QString vForm;

    // Load-manifest mode.
    void setManifest(qint64 company, qint64 romaneio, const QString& form = {});
    // Batch mode: neither the manifest panel nor the operations panel shows.
    void hidePanels();

    void FormShow() override;

    void B_EnviaClick();
    void B_ResolveClick();
    void B_CancelaClick();
    void B_EnviaPedidosClick();
    void B_EnviaCargaClick();
    void B_ProcessaRetornoClick();
    void B_CancelarRotasClick();

    // The result of the last operation the window ran.
    monitoring::TripResult lastResult() const { return m_lastResult; }
    bool operationRunning() const { return m_operationRunning; }
    monitoring::MonitoringConsole& console() { return *m_console; }

    // A line of the log, its time (hh:mm:ss) first: bold except black, the highlight colour of the
    // palette for notices.
    void exibirLog(const QString& text, monitoring::LogColour colour);
    // The log as "Salvar log…" writes it: one line per log line, its time first.
    QString logText() const;
    // "Salvar log…": asks the file name and writes the log as UTF-8 text.
    void SalvarLog();
    // The time a new line carries; the workstation's clock unless replaced.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    QWidget* Panel1 = nullptr;
    QLabel* lblRomaneio = nullptr;
    QLabel* lblTransportador = nullptr;
    QLabel* lblPlaca = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTextEdit* RichEditLog = nullptr;
    QGroupBox* pnlOperacoes = nullptr;
    QPushButton* B_Envia = nullptr;
    QPushButton* B_Resolve = nullptr;
    QPushButton* B_Cancela = nullptr;
    QPushButton* B_EnviaCarga = nullptr;
    QPushButton* B_ProcessaRetorno = nullptr;
    QPushButton* B_CancelarRotas = nullptr;
    QPushButton* B_EnviaPedidos = nullptr;
    QPushButton* B_SalvarLog = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class WindowLog;

    void run(monitoring::TripAction action);
    void showManifest();

    std::unique_ptr<platform::Dialogs> m_ownDialogs;
    platform::Dialogs& m_dialogs;
    QStringList m_logLines;
    std::function<QTime()> m_clock = [] { return QTime::currentTime(); };
    std::unique_ptr<WindowLog> m_log;
    std::unique_ptr<monitoring::MonitoringConsole> m_console;
    monitoring::TripResult m_lastResult;
    bool m_operationRunning = false;
};
