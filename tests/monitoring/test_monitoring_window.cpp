/*
 * Drives the monitoring window as a clerk would, and through the two places that open it: the
 * routed details form and the batch log. Web calls go to the fixture's scripted server, answers to
 * dialogs come from a script and the clock is replaced, so log lines, colours, saved bytes and
 * request counts can be compared exactly. Results are read from the widgets, from the window's
 * last result and from the manifest's status in the database. Answers, tokens and status have to
 * be in place before a button is pressed, because the operation has run by the time the click
 * returns.
 */
#include "MonitoringTest.h"
#include "core/ScriptedDialogs.h"
#include "db/Query.h"
#include "monitoring/ravex/RavexRuns.h"
#include "ui/MonitoringWindowLog.h"
#include "ui/U_IntegracaoMonitoramentoViagens.h"
#include "ui/U_RoteirizadosDetalhes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testsupport::MonitoringTest;
using monitoring::LogColour;
using monitoring::TripAction;

// A window's log lines without their times, each of which must be there.
QStringList withoutTimes(const QString& log)
{
    // Anchored at the start, so only the leading "hh:mm:ss " is cut and a time inside the text
    // would stay.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    QStringList lines;
    // The log ends with a line break; skipping empty parts keeps that from counting as one more
    // line.
    for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
        // A line without a time fails the test but is still appended as it stands, so the caller's
        // comparison shows it too.
        EXPECT_TRUE(time.match(line).hasMatch()) << line.toStdString();
        lines.append(QString(line).remove(time));
    }
    return lines;
}

class MonitoringWindowTest : public MonitoringTest {
protected:
    void SetUp() override
    {
        MonitoringTest::SetUp();
        // With a token already cached, the tests that count requests see only the calls of the
        // operation itself.
        cacheToken(1, QStringLiteral("tk-valido"), 1);
    }
    int status() { return int(scalarNumber(QStringLiteral("SELECT status_monitoramento FROM norva_ven.romaneio WHERE sequencial_romaneio = 105"))); }
};

TEST_F(MonitoringWindowTest, LoadManifestModeShowsTheManifestAndColouredLog)
{
    TF_IntegracaoMonitoramentoViagens window(session());
    window.setManifest(7, 105);
    // A fixed time with one-digit parts also shows the zero padding: 8, 5, 9 must come out as
    // 08:05:09.
    window.setClock([] { return QTime(8, 5, 9); });
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Integração Monitoramento de Viagens"));
    EXPECT_EQ(window.GroupBox1->title(), QStringLiteral(" Progresso "));
    EXPECT_EQ(window.lblRomaneio->text(), QStringLiteral("105"));
    // The expected plate is read from the database with its blanks removed, which is the form the
    // label has to show.
    EXPECT_EQ(window.lblPlaca->text(), scalarText(QStringLiteral(
                                           "SELECT REPLACE(numero_placa, ' ', '') FROM norva_fro.equipamento WHERE codigo_equipamento = 5")));
    for (QPushButton* shown : {window.B_Envia, window.B_Resolve, window.B_Cancela})
        EXPECT_TRUE(shown->isVisible()) << shown->text().toStdString();
    for (QPushButton* hidden : {window.B_EnviaCarga, window.B_ProcessaRetorno, window.B_CancelarRotas, window.B_EnviaPedidos})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();

    // The trip of manifest 105 has not been released at this point, so Cancela is refused and its
    // refusal becomes the first line of the log.
    window.B_Cancela->click();
    EXPECT_FALSE(window.lastResult().completed);
    // A plain line after the bold red one shows that the format of one line does not run on into
    // the next.
    window.exibirLog(QStringLiteral("Linha de progresso"), monitoring::LogColour::Black);
    const QTextBlock refused = window.RichEditLog->document()->firstBlock();
    EXPECT_EQ(refused.text(), QStringLiteral("08:05:09 Atenção viagem não liberada!"));
    // The colour and weight belong to the inserted characters, so they are read from the block's
    // first text fragment, not from the block.
    const QTextCharFormat red = refused.begin().fragment().charFormat();
    EXPECT_EQ(red.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(red.fontWeight(), QFont::Bold);
    EXPECT_EQ(refused.next().begin().fragment().charFormat().fontWeight(), QFont::Normal);

    const QString folder = QStringLiteral(NORVA_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/integracao_monitoramento_viagens.png");
    window.grab().save(path);
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty picture.
    EXPECT_GT(QFileInfo(path).size(), 0);
}

struct ColourCase {
    LogColour colour;
    QColor shown; // invalid: the palette's highlight colour
    QFont::Weight weight;
};

TEST_F(MonitoringWindowTest, EveryLineCarriesItsTimeInItsColour)
{
    TF_IntegracaoMonitoramentoViagens window(session());
    QTime now(7, 0, 0);
    // The clock reads the local variable by reference, so moving it at the end of each round
    // changes the time of the next line.
    window.setClock([&now] { return now; });
    const ColourCase cases[] = {
        {LogColour::Black, QColor(Qt::black), QFont::Normal},
        {LogColour::Red, QColor(Qt::red), QFont::Bold},
        {LogColour::Green, QColor(0, 128, 0), QFont::Bold},
        {LogColour::Highlight, QColor(), QFont::Bold},
    };
    QStringList expected;
    for (const ColourCase& c : cases) {
        const QString text = monitoring::colourName(c.colour);
        window.exibirLog(text, c.colour);
        expected.append(now.toString(QStringLiteral("hh:mm:ss")) + u' ' + text);
        // Each line is written with its line break, which leaves an empty last block; the line
        // just written is the one before it.
        const QTextBlock line = window.RichEditLog->document()->lastBlock().previous();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(line.text(), expected.last());
        const QTextCharFormat format = line.begin().fragment().charFormat();
        EXPECT_EQ(format.foreground().color(), c.shown.isValid() ? c.shown : window.palette().color(QPalette::Highlight));
        EXPECT_EQ(format.fontWeight(), c.weight);
        // 3671 seconds are 1 h 1 min 11 s, so the lines carry 07:00:00, 08:01:11, 09:02:22 and
        // 10:03:33. Hour, minute and second all differ, and a log that took its times when read
        // instead of when written would not match.
        now = now.addSecs(3671);
    }
    EXPECT_EQ(window.logText(), expected.join(u'\n') + u'\n');
}

// One way through the save dialog: what is on disk before, what the clerk answers, and whether the
// log must be on disk afterwards.
struct SaveCase {
    const char* name;
    bool fileExists;
    bool chosen;    // a file name is given
    bool overwrite; // the answer to the overwrite question
    bool written;
};

TEST_F(MonitoringWindowTest, SalvarLogWritesTheLinesWithTheirTimesAsUtf8)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The blank and the accented letter in the file name check that the path reaches the disk
    // unchanged.
    const QString path = folder.filePath(QStringLiteral("log ç.txt"));
    const QByteArray before("anterior\n");
    const SaveCase cases[] = {
        {"a new file", false, true, false, true},
        {"cancelled", false, false, false, false},
        {"an existing file kept", true, true, false, false},
        {"an existing file replaced", true, true, true, true},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so what the previous case wrote has to go before this one sets
        // its own start.
        QFile::remove(path);
        // The block closes the file, which puts the old content on disk before the window looks at
        // it.
        if (c.fileExists) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        platform::ScriptedDialogs dialogs;
        if (c.chosen)
            dialogs.chooseFile(path);
        // Given in every case, even where no question is expected; the count of questions below
        // tells whether it was asked for.
        dialogs.answer(c.overwrite);
        TF_IntegracaoMonitoramentoViagens window(session(), nullptr, &dialogs);
        window.setManifest(7, 105);
        window.setClock([] { return QTime(14, 3, 27); });
        window.exibirLog(QStringLiteral("Atenção viagem não liberada!"), LogColour::Red);
        window.exibirLog(QStringLiteral("Entrega do pedido: 90040 já está integrada com Ravex"), LogColour::Highlight);
        window.B_SalvarLog->click();
        EXPECT_EQ(window.B_SalvarLog->text(), QStringLiteral("Salvar log…"));
        EXPECT_EQ(dialogs.texts(platform::ScriptedDialogs::Kind::SaveFile).size(), 1);
        // The overwrite question depends on two things: a name was chosen and that file is there.
        // A cancelled dialog must not lead to it.
        EXPECT_EQ(dialogs.texts(platform::ScriptedDialogs::Kind::Question).size(), c.fileExists && c.chosen ? 1 : 0);
        QFile file(path);
        // A file that cannot be opened reads as empty bytes, which is what the cancelled case
        // expects.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The expected text is spelled in bytes, for example C3 A7 for ç and C3 A3 for ã, so a
        // file written in another encoding fails.
        if (c.written)
            EXPECT_EQ(bytes, QByteArray("14:03:27 Aten\xC3\xA7\xC3\xA3o viagem n\xC3\xA3o liberada!\n"
                                        "14:03:27 Entrega do pedido: 90040 j\xC3\xA1 est\xC3\xA1 integrada com Ravex\n"));
        else
            EXPECT_EQ(bytes, c.fileExists ? before : QByteArray());
    }
}

TEST_F(MonitoringWindowTest, OnePressRunsOneChainWhileTheLogRepaints)
{
    server.answerPath("/api/routes/loading-confirmation", 200, "{}");
    server.answerPath("/api/routes/RT-7105/release", 202, "{}");
    TF_IntegracaoMonitoramentoViagens window(session());
    window.setManifest(7, 105);
    window.show();
    QApplication::processEvents();

    // A press that reaches the window between two log lines.
    bool commandsWereOff = true;
    // Each change of the log's text comes back in here while the chain is still running. The
    // handler is called directly because a disabled button would swallow a click, so the handler
    // itself has to turn the second call away. It must also do so without logging, as a new line
    // would fire this signal again.
    QObject::connect(window.RichEditLog, &QTextEdit::textChanged, &window, [&] {
        commandsWereOff = commandsWereOff && !window.pnlOperacoes->isEnabled() && !window.B_Sair->isEnabled();
        window.B_EnviaClick();
    });
    window.B_Envia->click();

    EXPECT_TRUE(commandsWereOff);
    EXPECT_TRUE(window.lastResult().completed);
    // One chain makes two calls, the loading confirmation and the release; a nested run that got
    // through would add to them.
    EXPECT_EQ(server.received().size(), 2u);
    EXPECT_EQ(status(), 2);
    EXPECT_TRUE(window.pnlOperacoes->isEnabled());
}

TEST_F(MonitoringWindowTest, CancelaAsksTheClerkAndANoSendsNothing)
{
    // Cancela needs a released trip, so the manifest is put in status 3 directly instead of
    // running the earlier operations.
    exec(QStringLiteral("UPDATE norva_ven.romaneio SET status_monitoramento = 3 WHERE sequencial_romaneio = 105"));
    server.answerPath("/api/routes/RT-7105/release-revert", 200, R"({"status":"REVERTED"})");
    // Declared before the window, which holds a pointer to it, so it is destroyed after the
    // window.
    platform::ScriptedDialogs dialogs;
    TF_IntegracaoMonitoramentoViagens window(session(), nullptr, &dialogs);
    window.setManifest(7, 105);
    window.show();
    QApplication::processEvents();

    dialogs.answer(false);
    window.B_Cancela->click();
    EXPECT_EQ(dialogs.texts(platform::ScriptedDialogs::Kind::Question),
              QStringList{QStringLiteral("Confirma o cancelamento da viagem do romaneio 105?")});
    // A refusal by the clerk counts as not completed, and both the server and the status must be
    // untouched by it.
    EXPECT_FALSE(window.lastResult().completed);
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(status(), 3);

    // The same window is pressed again: the earlier no must not block a later yes, which takes the
    // status from 3 to 0.
    dialogs.answer(true);
    window.B_Cancela->click();
    EXPECT_TRUE(window.lastResult().completed) << window.RichEditLog->toPlainText().toStdString();
    EXPECT_EQ(status(), 0);
}

TEST_F(MonitoringWindowTest, BatchModeHidesThePanelsAndRunsTheHandlerItIsGiven)
{
    // The routing window's batch uses are for a Ravex company; vehicle 5 and its type are at Ravex already.
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    server.answerPath("/api/transportadora/documento/45987654000110", 200, R"({"success":true,"id":"RVX-TRP-2"})");
    TF_IntegracaoMonitoramentoViagens window(session());
    window.setClock([] { return QTime(23, 59, 1); });
    // Batch use sets the public company and vehicle fields itself instead of calling setManifest,
    // as there is no manifest here.
    window.vCodigoEmpresa = 4;
    window.hidePanels();
    window.show();
    QApplication::processEvents();
    window.vCodigoEquipamento = 5;
    // Called directly, since the button sits on a panel that is hidden.
    window.B_EnviaCargaClick();

    EXPECT_FALSE(window.Panel1->isVisible());
    EXPECT_FALSE(window.pnlOperacoes->isVisible());
    EXPECT_TRUE(window.lastResult().completed);
    EXPECT_EQ(window.RichEditLog->toPlainText().trimmed(),
              QStringLiteral("23:59:01 Localizando Transportadora...\n23:59:01 Atualização Transportadora enviada com sucesso..."));
    // The log can be kept when the operations panel is hidden.
    EXPECT_TRUE(window.B_SalvarLog->isVisible());
    // Only the carrier is looked up at the server; a vehicle or vehicle type sent again would
    // raise this count.
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(MonitoringWindowTest, RoutedDetailsOpensTheMonitoringOfItsManifest)
{
    db::Query list(session(), QStringLiteral("SELECT * FROM norva_ven.retorno_roteirizador ORDER BY id_retorno_roteirizador"));
    list.open();
    // The details form works on the current row of its master query, so the row has to be placed
    // on record 14 before the source is set.
    list.setCurrentRow(list.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), db::Value(qint64(14))));
    TF_RoteirizadosDetalhes details(session());
    details.setMasterSource(&list);
    QString shown;
    // Takes the place of the modal display, which would wait for a user. The values are copied out
    // here, while the window is certain to exist.
    details.setShowMonitoring([&](TF_IntegracaoMonitoramentoViagens& monitoring) {
        monitoring.show();
        QApplication::processEvents();
        shown = QStringLiteral("%1/%2/%3").arg(monitoring.vCodigoEmpresa).arg(monitoring.lblRomaneio->text(), monitoring.vForm);
        monitoring.close();
    });
    details.show();
    QApplication::processEvents();
    // Asserted first because click() on a disabled button does nothing, and the comparison below
    // would then fail without saying why.
    ASSERT_TRUE(details.btnMonitoramento->isEnabled());
    details.btnMonitoramento->click();
    EXPECT_EQ(shown, QStringLiteral("7/105/RoteirizadosDetalhes"));
}

} // namespace

namespace {

// The routing window's monitoring log: one monitoring window in batch mode, panels hidden, the lines
// of the run shown modally after it, the run's result handed back.
TEST_F(MonitoringWindowTest, BatchLogShowsTheLinesOfItsRunModally)
{
    cacheToken(3, QStringLiteral("tk-ravex"), 1);
    // A successful answer with an empty list makes the run end normally with nothing to return.
    server.answerPath("/api/rota", 200, R"({"success":true,"data":[]})");
    MonitoringWindowLog view(session(), nullptr);
    QStringList shown;
    bool panelsHidden = false;
    // Stands in for the modal call so the test does not wait. The cast to a reference throws if
    // the view hands over any other kind of window.
    view.setShowModal([&](QDialog& window) {
        auto& monitoring = dynamic_cast<TF_IntegracaoMonitoramentoViagens&>(window);
        // isVisibleTo tells whether a panel would appear if the window were shown. isVisible would
        // be false for every child of a window not on screen and would prove nothing.
        panelsHidden = !monitoring.Panel1->isVisibleTo(&monitoring) && !monitoring.pnlOperacoes->isVisibleTo(&monitoring);
        shown = withoutTimes(monitoring.RichEditLog->toPlainText());
    });
    // What the callback returns is what show() must return; the lines it writes are collected in
    // the window.
    EXPECT_TRUE(view.show(4, [&](monitoring::MonitoringLog& lines) {
        return monitoring::ravex::returnRoutes(session(), lines, 4);
    }));
    EXPECT_TRUE(panelsHidden);
    // No route query yet: yesterday's window and today's.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Localizando Rotas"), QStringLiteral("Nenhuma Roteirização Disponível..."),
                                  QStringLiteral("Localizando Rotas"), QStringLiteral("Nenhuma Roteirização Disponível...")}));

    // A vehicle that cannot be sent ends the batch with its refusal shown.
    EXPECT_FALSE(view.show(4, [&](monitoring::MonitoringLog& lines) {
        return monitoring::ravex::registerVehicles(session(), lines, 4, {999});
    }));
    // Only the second run's line is expected, so the lines of the first call must not be carried
    // over into this one.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Atenção, veículo 999 não encontrado.")});
}

} // namespace
