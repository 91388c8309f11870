#pragma once

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "core/ScriptedDialogs.h"
#include "planners/OrderDispatch.h"
#include "planners/RemittanceStatements.h"
#include "planners/pathfind/U_ExportacaoPathFindVeiculos.h"
#include "ui/RoutingConsole.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace dispatchtest {

using Page = RoutingConsole::Page;

// Progress that remembers the labels it was given and the last position.
class RecordingProgress : public platform::Progress {
public:
    void setLabel(const QString& text) override
    {
        labels << text;
        if (atLabel)
            atLabel(text);
    }
    void setPosition(int value) override
    {
        position = value;
        // Once: a writer reports its last row before it closes its file.
        if (value == maximum && atLastRow)
            std::exchange(atLastRow, nullptr)();
    }
    void setMaximum(int value) override { maximum = value; }
    void hidePanel() override { ++hidden; }
    QStringList labels;
    int position = -1;
    int maximum = -1;
    int hidden = 0;
    // What strikes when a writer has written its last row: another program, a failing disk.
    std::function<void()> atLastRow;
    // What strikes when the panel names a file about to be written.
    std::function<void(const QString&)> atLabel;
};

// A console whose refreshes are counted.
class CountingConsole : public RoutingConsole {
public:
    using RoutingConsole::RoutingConsole;
    void refresh() override
    {
        ++refreshes;
        RoutingConsole::refresh();
    }
    int refreshes = 0;
};

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString fixturePath(const QString& relative)
{
    return QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/") + relative;
}

// A demo database with the export folders of every company pointed at a private folder, a console
// on it and scripted dialogs.
class DispatchTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/export");
        setFolder(m_folder);
    }

    void TearDown() override
    {
        m_console.reset();
        DatabaseTest::TearDown();
    }

    void setFolder(const QString& folder)
    {
        db::Query query(session(), QStringLiteral("UPDATE norva_ven.parametros SET caminho_gravacao_arquivo_exp = :pasta"));
        query.bind(QStringLiteral("pasta"), folder);
        query.execute();
    }

    void loadFixture(const QString& relative)
    {
        QFile file(fixturePath(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        exec(QString::fromUtf8(file.readAll()));
    }

    // The console as the window leaves it after showing company `company` and listing the tab.
    CountingConsole& openConsole(double company, const QDate& from, const QDate& to, Page page = Page::Pendentes)
    {
        db::Query current(session(), QStringLiteral("SELECT pkg_norva.set_empresa(:empresa)"));
        current.bind(QStringLiteral("empresa"), company);
        current.open();
        m_console = std::make_unique<CountingConsole>(session(), m_progress);
        m_caption = m_console->initialise().windowCaption;
        m_console->setCompany(company);
        m_console->setPeriod(from, to);
        showPage(page);
        return *m_console;
    }

    CountingConsole& openDemoConsole(double company, Page page = Page::Pendentes)
    {
        const QDate today = QDate::currentDate();
        return openConsole(company, today.addYears(-1), today.addYears(1), page);
    }

    void showPage(Page page)
    {
        m_console->setActivePage(page);
        m_console->refresh();
        m_console->refreshes = 0;
    }

    db::Query& list(Page page = Page::Pendentes) { return *m_console->orderDataset(page); }

    // Ticks the named orders of the tab's list; every one must be listed.
    void select(const QList<qint64>& orders, Page page = Page::Pendentes)
    {
        db::Query& rows = list(page);
        QSet<qint64> found;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const qint64 order = rows.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
            if (orders.contains(order)) {
                rows.setValue(row, QStringLiteral("SELECIONADO"), 1);
                found.insert(order);
            }
        }
        ASSERT_EQ(found.size(), orders.size()) << "an order to select is not listed";
    }

    void selectAll(Page page = Page::Pendentes)
    {
        db::Query& rows = list(page);
        for (int row = 0; row < rows.rowCount(); ++row)
            rows.setValue(row, QStringLiteral("SELECIONADO"), 1);
    }

    // Runs "Gerar" on the active tab as the window does; true when it ran to its end, false when it
    // stopped after a message.
    bool gerar()
    {
        m_result = {};
        const RoutingConsole::GerarCommand command = m_console->gerarCommand();
        if (command == RoutingConsole::GerarCommand::Nenhum)
            return true;
        const DispatchTab tab = command == RoutingConsole::GerarCommand::RemessaEnviados ? DispatchTab::Enviados
                                                                                           : DispatchTab::Pendentes;
        QList<int> rows;
        if (m_viewRows)
            rows = m_viewRows(m_console->activePage());
        else
            for (int row = 0; row < list(m_console->activePage()).rowCount(); ++row)
                rows << row;
        try {
            if (command == RoutingConsole::GerarCommand::EnviarRavex)
                m_console->enviarPedidosRavex(m_dialogs);
            else
                m_result = m_console->dispatch(m_dialogs, tab, rows);
            return true;
        } catch (const norva::Abort&) {
            return false;
        }
    }

    // The vehicle file of the vehicles fixture, as the initial load writes it; its path, or empty when
    // the writer failed. The writer closes its dataset in any case.
    QString exportVehicles()
    {
        loadFixture(QStringLiteral("pathfind/vehicles/input.sql"));
        ApagaClausulaIn(session(), 2);
        for (int code : {9501, 9502, 9503, 9504})
            InsereClausulaIn(session(), 2, code);
        db::Query veiculos(session(), RemittanceStatements::qryRemessaVeiculo());
        const QString path = ExportarVeiculosPathFind({session(), m_dialogs, m_progress}, m_folder, veiculos);
        EXPECT_FALSE(veiculos.isOpen());
        return path;
    }

    // One (family, group) pair of the initial-load products: key list 3 holds the pair, key list 4 the group.
    void addGroupPair(int family, int group)
    {
        db::Query pair(session(), QStringLiteral("INSERT INTO norva.clausula_in (chave, numero, caracter) VALUES (3, :familia, :grupo)"));
        pair.bind(QStringLiteral("familia"), family);
        pair.bind(QStringLiteral("grupo"), QString::number(group));
        pair.execute();
        InsereClausulaIn(session(), 4, group);
    }

    QStringList files() const
    {
        return QDir(m_folder).entryList(QDir::Files, QDir::Name);
    }

    // Files of the export folder whose names start with base.
    QStringList files(const QString& base) const
    {
        QStringList matching;
        for (const QString& name : files())
            if (name.startsWith(base))
                matching << name;
        return matching;
    }

    QList<QByteArray> lines(const QString& name) const
    {
        QList<QByteArray> result = readFile(m_folder + u'/' + name).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    int registered(const QList<qint64>& orders)
    {
        QStringList numbers;
        for (qint64 order : orders)
            numbers << QString::number(order);
        return int(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.pedido_integracao WHERE sequencial_pedido IN (%1)")
                                    .arg(numbers.join(u','))));
    }

    QString registeredFile(qint64 order)
    {
        return scalarText(QStringLiteral("SELECT nome_arquivo FROM norva_ven.pedido_integracao WHERE sequencial_pedido = %1")
                              .arg(order));
    }

    QString serverDate(const QString& format)
    {
        return scalarText(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, '%1')").arg(format));
    }

    QTemporaryDir m_dir;
    QString m_folder;
    platform::ScriptedDialogs m_dialogs;
    RecordingProgress m_progress;
    std::unique_ptr<CountingConsole> m_console;
    QString m_caption;
    // Rows of each grid's current view; every row in dataset order when not set.
    std::function<QList<int>(Page)> m_viewRows;
    DispatchResult m_result;
};

} // namespace dispatchtest
