/*
 * Runs the monitoring operations of one load manifest and shows their progress as a coloured log.
 * FormShow() opens the console with the public key fields and fills the header; each button
 * handler then goes through run(), which passes one TripAction to the console. The console reports
 * back through WindowLog to exibirLog(), which processes pending events after each line, so input
 * can arrive in the middle of an operation. The flag m_operationRunning therefore ties run(),
 * closeEvent() and reject() together: no second operation and no closing until the current one
 * ends.
 */
#include "ui/U_IntegracaoMonitoramentoViagens.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "ui/CommandRunner.h"
#include "ui/OperationGuard.h"
#include "ui/QtDialogs.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using monitoring::LogColour;
using monitoring::TripAction;

// Adapter that lets the console write its log without knowing the window. It holds a plain
// reference, which stays valid because the window itself owns this object.
class TF_IntegracaoMonitoramentoViagens::WindowLog : public monitoring::MonitoringLog {
public:
    explicit WindowLog(TF_IntegracaoMonitoramentoViagens& window) : m_window(window) {}
    void line(const QString& text, LogColour colour) override { m_window.exibirLog(text, colour); }

private:
    TF_IntegracaoMonitoramentoViagens& m_window;
};

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Members are initialised in the order of the class declaration: dialogs, then log, then console,
// since the console receives the other two. Destruction runs the other way, so the console goes
// before what it refers to. Own dialogs are made only when the caller passes none.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(db::Session& session, QWidget* parent,
                                                                     platform::Dialogs* dialogs)
    : TF_Single_Form5(parent), m_ownDialogs(dialogs ? nullptr : std::make_unique<platform::QtDialogs>(this)),
      m_dialogs(dialogs ? *dialogs : *m_ownDialogs), m_log(std::make_unique<WindowLog>(*this)),
      m_console(std::make_unique<monitoring::MonitoringConsole>(session, *m_log, &m_dialogs))
{
    setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    setWindowTitle(QStringLiteral("Integração Monitoramento de Viagens"));
    resize(760, 520);

    Panel1 = new QWidget(contentArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(8, 4, 8, 4);
    lblRomaneio = boldLabel(QString(), Panel1);
    lblTransportador = boldLabel(QString(), Panel1);
    lblPlaca = boldLabel(QString(), Panel1);
    lblRomaneio->setObjectName(QStringLiteral("lblRomaneio"));
    lblTransportador->setObjectName(QStringLiteral("lblTransportador"));
    lblPlaca->setObjectName(QStringLiteral("lblPlaca"));
    top->addWidget(new QLabel(QStringLiteral("Romaneio:"), Panel1));
    top->addWidget(lblRomaneio);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Transportador:"), Panel1));
    top->addWidget(lblTransportador, 1);
    top->addWidget(new QLabel(QStringLiteral("Placa:"), Panel1));
    top->addWidget(lblPlaca);

    GroupBox1 = new QGroupBox(QStringLiteral(" Progresso "), contentArea());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* progress = new QVBoxLayout(GroupBox1);
    RichEditLog = new QTextEdit(GroupBox1);
    RichEditLog->setObjectName(QStringLiteral("RichEditLog"));
    RichEditLog->setReadOnly(true);
    RichEditLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    progress->addWidget(RichEditLog);
    auto* saving = new QHBoxLayout;
    saving->addStretch(1);
    // Outside the operations panel: the batch mode hides that panel, and its log is worth keeping too.
    B_SalvarLog = new QPushButton(QStringLiteral("Salvar log…"), GroupBox1);
    B_SalvarLog->setObjectName(QStringLiteral("B_SalvarLog"));
    connect(B_SalvarLog, &QPushButton::clicked, this, [this] { norva::runCommand([this] { SalvarLog(); }); });
    saving->addWidget(B_SalvarLog);
    progress->addLayout(saving);

    pnlOperacoes = new QGroupBox(QStringLiteral("Operações"), contentArea());
    pnlOperacoes->setObjectName(QStringLiteral("pnlOperacoes"));
    auto* buttons = new QHBoxLayout(pnlOperacoes);
    // The connected lambda copies the handler pointer, because it is called long after this
    // constructor and its locals are gone.
    const auto addButton = [&](const char* name, const QString& caption, void (TF_IntegracaoMonitoramentoViagens::*handler)(),
                               bool visible) {
        auto* button = new QPushButton(caption, pnlOperacoes);
        button->setObjectName(QString::fromLatin1(name));
        button->setVisible(visible);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, handler] { norva::runCommand([this, handler] { (this->*handler)(); }); });
        return button;
    };
    B_Envia = addButton("B_Envia", QStringLiteral("Envia"), &TF_IntegracaoMonitoramentoViagens::B_EnviaClick, true);
    B_Resolve = addButton("B_Resolve", QStringLiteral("Resolve"), &TF_IntegracaoMonitoramentoViagens::B_ResolveClick, true);
    B_Cancela = addButton("B_Cancela", QStringLiteral("Cancela"), &TF_IntegracaoMonitoramentoViagens::B_CancelaClick, true);
    // This button and the three after it start hidden, but their public handlers work without
    // them, so code can call an action whose button is not shown.
    B_EnviaCarga = addButton("B_EnviaCarga", QStringLiteral("Envia Carga"), &TF_IntegracaoMonitoramentoViagens::B_EnviaCargaClick, false);
    B_ProcessaRetorno = addButton("B_ProcessaRetorno", QStringLiteral("Processa Retorno"),
                                  &TF_IntegracaoMonitoramentoViagens::B_ProcessaRetornoClick, false);
    B_CancelarRotas = addButton("B_CancelarRotas", QStringLiteral("Cancelar Rotas"),
                                &TF_IntegracaoMonitoramentoViagens::B_CancelarRotasClick, false);
    B_EnviaPedidos = addButton("B_EnviaPedidos", QStringLiteral("Envia Pedidos"),
                               &TF_IntegracaoMonitoramentoViagens::B_EnviaPedidosClick, false);
    buttons->addStretch(1);

    QVBoxLayout* layout = contentLayout();
    layout->addWidget(Panel1);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(pnlOperacoes);
    FormCreate();
}

// Defined here because WindowLog is complete only in this file, and deleting m_log needs the full
// type.
TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

// Only stores the keys. FormShow() hands them to the console, so they have to be set before the
// window is shown.
void TF_IntegracaoMonitoramentoViagens::setManifest(qint64 company, qint64 romaneio, const QString& form)
{
    vCodigoEmpresa = company;
    vSequencialRomaneio = romaneio;
    vForm = form;
}

void TF_IntegracaoMonitoramentoViagens::hidePanels()
{
    Panel1->hide();
    pnlOperacoes->hide();
}

void TF_IntegracaoMonitoramentoViagens::FormShow()
{
    TF_Single_Form5::FormShow();
    norva::runCommand([this] {
        // The console is opened first because showManifest() reads its list of manifest orders.
        m_console->open({vCodigoEmpresa, vSequencialRomaneio, vForm, vSequencialPedido, vCodigoEquipamento, vidRetornoRoteirizador});
        showManifest();
    });
}

// Fills the header from the first order of the manifest. Without orders only the manifest number
// remains, and that only when it is above zero, so labels of an earlier manifest do not linger.
void TF_IntegracaoMonitoramentoViagens::showManifest()
{
    const QList<monitoring::ManifestOrder>& orders = m_console->manifestOrders();
    if (orders.isEmpty()) {
        lblRomaneio->setText(vSequencialRomaneio > 0 ? monitoring::keyText(vSequencialRomaneio) : QString());
        lblTransportador->clear();
        lblPlaca->clear();
        return;
    }
    const monitoring::ManifestOrder& first = orders.first();
    lblRomaneio->setText(monitoring::keyText(first.sequencialRomaneio));
    // A driver code of 12 with name X gives "12 - X"; code 0 gives the name alone.
    lblTransportador->setText(first.codigoMotorista ? QStringLiteral("%1 - %2").arg(first.codigoMotorista).arg(first.nomeMotorista)
                                                    : first.nomeMotorista);
    lblPlaca->setText(first.placaVeiculo);
}

void TF_IntegracaoMonitoramentoViagens::B_EnviaClick() { run(TripAction::Envia); }
void TF_IntegracaoMonitoramentoViagens::B_ResolveClick() { run(TripAction::Resolve); }
void TF_IntegracaoMonitoramentoViagens::B_CancelaClick() { run(TripAction::Cancela); }
void TF_IntegracaoMonitoramentoViagens::B_EnviaPedidosClick() { run(TripAction::EnviaPedido); }
void TF_IntegracaoMonitoramentoViagens::B_EnviaCargaClick() { run(TripAction::EnviaCarga); }
void TF_IntegracaoMonitoramentoViagens::B_ProcessaRetornoClick() { run(TripAction::ProcessaRetorno); }
void TF_IntegracaoMonitoramentoViagens::B_CancelarRotasClick() { run(TripAction::CancelaRota); }

void TF_IntegracaoMonitoramentoViagens::run(TripAction action)
{
    // Each log line lets the window repaint: a second press meanwhile must not start a parallel chain.
    const OperationGuard guard(m_operationRunning, {pnlOperacoes, B_SalvarLog, B_Sair});
    // A refused call returns without a message and leaves m_lastResult as it was, so lastResult()
    // still describes the earlier operation.
    if (!guard.acquired())
        return;
    // Order and vehicle are passed again before each action, because a caller may change these
    // public fields between two handler calls on the same open window.
    m_console->positionOn(vSequencialPedido, vCodigoEquipamento);
    m_lastResult = m_console->run(action);
    // With the panel hidden, as in batch mode, there is no header to refresh.
    if (Panel1->isVisible())
        showManifest();
}

// Adds one line to both the visible log and m_logLines, then gives the window a chance to paint
// it.
void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& text, LogColour colour)
{
    QColor colourOfLine;
    switch (colour) {
    case LogColour::Black: colourOfLine = Qt::black; break;
    case LogColour::Red: colourOfLine = Qt::red; break;
    // A darker green than Qt::green, which is hard to read on a white background.
    case LogColour::Green: colourOfLine = QColor(0, 128, 0); break;
    case LogColour::Highlight: colourOfLine = palette().color(QPalette::Highlight); break;
    }
    QTextCharFormat format;
    format.setForeground(colourOfLine);
    format.setFontWeight(colour == LogColour::Black ? QFont::Normal : QFont::Bold);
    // At 14:05:09 the text "ok" becomes "14:05:09 ok".
    const QString line = m_clock().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + text;
    // The plain copy is what logText() and SalvarLog() use, so the saved file does not depend on
    // the rich text document or its colours.
    m_logLines.append(line);
    // A separate cursor appends at the end without moving the reader's own selection in the
    // read-only editor.
    QTextCursor cursor(RichEditLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QLatin1Char('\n'), format);
    RichEditLog->verticalScrollBar()->setValue(RichEditLog->verticalScrollBar()->maximum());
    // The operation occupies the event loop, so without this call the lines would appear only at
    // its end. It also lets clicks and close requests in, which is why run(), closeEvent() and
    // reject() check the running flag.
    platform::processPendingEvents();
}

// Each line ends in a line feed, the last one too: lines "a" and "b" give "a\nb\n". An empty log
// gives an empty text.
QString TF_IntegracaoMonitoramentoViagens::logText() const
{
    QString text;
    for (const QString& line : m_logLines)
        text += line + QLatin1Char('\n');
    return text;
}

void TF_IntegracaoMonitoramentoViagens::SalvarLog()
{
    // Manifest 123 proposes a name ending in "Romaneio" and its number; without a manifest the
    // general name is used.
    const QString proposed = vSequencialRomaneio > 0
                                 ? QStringLiteral("Monitoramento Romaneio %1.txt").arg(monitoring::keyText(vSequencialRomaneio))
                                 : QStringLiteral("Monitoramento de Viagens.txt");
    const QString path = m_dialogs.saveFileNamed(QStringLiteral("Salvar log"),
                                                 QStringLiteral("Arquivos de Texto (*.txt)|*.TXT|Todos os arquivos (*.*)|*.*"),
                                                 QStringLiteral("txt"), proposed);
    // An empty path ends the command with nothing written.
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !m_dialogs.question(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return;
    // Encoded beforehand so that the result of write() can be compared in bytes, not characters:
    // "ç" is one character but two bytes in UTF-8.
    const QByteArray bytes = logText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves an existing file with its old content.
    QSaveFile file(path);
    // The tests run in this order and stop at the first failure: open, complete write, commit.
    // Each failure ends in the same error with the path and the reason from Qt.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

void TF_IntegracaoMonitoramentoViagens::closeEvent(QCloseEvent* event)
{
    // The running chain still uses this window's log and console.
    if (m_operationRunning) {
        event->ignore();
        return;
    }
    TF_Single_Form5::closeEvent(event);
}

// Escape reaches a dialog through reject() without a close event, so the refusal in closeEvent()
// has to be repeated here.
void TF_IntegracaoMonitoramentoViagens::reject()
{
    if (!m_operationRunning)
        TF_Single_Form5::reject();
}
