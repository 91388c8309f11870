#include "db/Query.h"
#include "planners/pathfind/PathFindReturnImport.h"
#include "planners/ReturnImportRun.h"
#include "support/FolderFiles.h"
#include "test_dispatch_support.h"

#include <functional>

namespace {

using namespace dispatchtest;
using Kind = platform::ScriptedDialogs::Kind;

const QString kPedidosEmUso =
    QStringLiteral("Outra sessão está enviando ou importando estes pedidos. Tente novamente em instantes.");

// Dialogs that note, for every box, whether the session that shows it still has a transaction open,
// and with it the locks of its orders.
class LockWatchingDialogs : public platform::ScriptedDialogs {
public:
    explicit LockWatchingDialogs(db::Session& session) : m_session(session) {}
    void information(const QString& text, const QString& title) override { note(text); ScriptedDialogs::information(text, title); }
    void warning(const QString& text, const QString& title) override { note(text); ScriptedDialogs::warning(text, title); }
    void error(const QString& text, const QString& title) override { note(text); ScriptedDialogs::error(text, title); }
    bool question(const QString& text, const QString& title) override
    {
        note(text);
        return ScriptedDialogs::question(text, title);
    }
    QStringList shownWhileLocked;

private:
    void note(const QString& text)
    {
        if (m_session.inTransaction())
            shownWhileLocked << text;
    }
    db::Session& m_session;
};

// Another session of the same database that holds orders locked until it ends its transaction.
class LockHolder {
public:
    LockHolder(const QString& conninfo, const QList<qint64>& orders)
    {
        m_session.setConninfo(conninfo);
        m_session.connect();
        m_session.startTransaction();
        QStringList numbers;
        for (qint64 order : orders)
            numbers << QString::number(order);
        db::Query lock(m_session, QStringLiteral("SELECT sequencial_pedido FROM norva_ven.pedido"
                                                 " WHERE sequencial_pedido = ANY(CAST(:pedidos AS bigint[])) FOR UPDATE"));
        lock.bind(QStringLiteral("pedidos"), QStringLiteral("{") + numbers.join(u',') + u'}');
        lock.open();
        m_held = lock.rowCount();
    }
    ~LockHolder() { release(); }

    int held() const { return m_held; }
    void release()
    {
        if (m_session.inTransaction())
            m_session.rollback();
    }

private:
    db::Session m_session{QStringLiteral("Outra")};
    int m_held = 0;
};

class OrderLockTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        loadFixture(QStringLiteral("pathfind_returns/setup.sql"));
        // The test's own wait: long enough for any lock let go at once, short for one that is kept.
        exec(QStringLiteral("SET norva.espera_bloqueio = '300ms'"));
    }

    // "Gerar" on "Pendentes" of the company for the orders, with the dialogs given.
    bool dispatch(platform::Dialogs& dialogs, double company, const QList<qint64>& orders)
    {
        openDemoConsole(company);
        select(orders);
        QList<int> rows;
        for (int row = 0; row < list().rowCount(); ++row)
            rows << row;
        try {
            m_console->dispatch(dialogs, DispatchTab::Pendentes, rows);
            return true;
        } catch (const norva::Abort&) {
            return false;
        }
    }

    // A PathFind return with the one route of order 9100003; the import's result.
    double importRoute(platform::Dialogs& dialogs)
    {
        const QByteArray valid = readFile(fixturePath(QStringLiteral("pathfind_returns/basico_valido.txt")));
        const QString path = m_dir.filePath(QStringLiteral("uma_rota.txt"));
        testsupport::putFile(path, valid.mid(valid.indexOf("HEADER DEF")));
        PathFindReturnImport run(session(), dialogs);
        return run.processaRetorno(path, 3);
    }

    double count(const QString& table) { return scalarNumber(QStringLiteral("SELECT count(*) FROM %1").arg(table)); }
};

// While another session keeps the orders, a dispatch or an import of them waits no longer than the
// setting allows and says why it stopped; once they are let go the same command goes through.
TEST_F(OrderLockTest, AWaitForOrdersAnotherSessionKeepsEndsWithItsReason)
{
    struct Case {
        const char* name;
        qint64 order;
        std::function<bool(platform::Dialogs&)> run; // true when the command went through
        QString message;
        QString table; // where the command leaves its rows
    };
    const Case cases[] = {
        {"dispatch", 90016,
         [this](platform::Dialogs& dialogs) { return dispatch(dialogs, 3, {90016}); },
         kPedidosEmUso, QStringLiteral("norva_ven.pedido_integracao")},
        {"file import", 9100003,
         [this](platform::Dialogs& dialogs) { return importRoute(dialogs) > 0; },
         ReturnImportRun::MensagemErro + kPedidosEmUso, QStringLiteral("norva_ven.retorno_roteirizador")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double rowsBefore = count(c.table);
        LockHolder holder(m_database->conninfo(), {c.order});
        ASSERT_EQ(holder.held(), 1);

        LockWatchingDialogs dialogs(session());
        EXPECT_FALSE(c.run(dialogs));
        EXPECT_EQ(dialogs.texts(Kind::Error), QStringList{c.message});
        EXPECT_TRUE(dialogs.shownWhileLocked.isEmpty()) << qPrintable(dialogs.shownWhileLocked.join(u'\n'));
        EXPECT_EQ(count(c.table), rowsBefore);
        EXPECT_TRUE(files().isEmpty()) << qPrintable(files().join(u' '));
        EXPECT_FALSE(session().inTransaction());
        // The wait was limited for the command's own transaction only.
        EXPECT_EQ(scalarText(QStringLiteral("SELECT current_setting('lock_timeout')")), QStringLiteral("0"));

        holder.release();
        LockWatchingDialogs again(session());
        EXPECT_TRUE(c.run(again)) << qPrintable(again.last());
        EXPECT_GT(count(c.table), rowsBefore);
        QDir(m_folder).removeRecursively();
    }
}

// Every box of a dispatch, questions and messages alike, is shown while its orders are free, whatever
// way the dispatch ends.
TEST_F(OrderLockTest, NoBoxOfADispatchWaitsWhileItsOrdersAreLocked)
{
    struct Case {
        const char* name;
        double company;
        qint64 order;
        std::function<void()> before;
        Kind last; // kind of the dispatch's closing box
    };
    const Case cases[] = {
        {"generic files written", 1, 90019, [] {}, Kind::Information},
        {"Visilog workbooks written", 2, 90021, [] {}, Kind::Information},
        {"PathFind without export folder", 3, 90016, [this] {
             setFolder(QString());
             m_console->parameters().load(3);
         },
         Kind::Error},
        {"PathFind order sent meanwhile", 3, 90016,
         [this] {
             exec(QStringLiteral("INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido,"
                                      " situacao_pedido, situacao_integracao, nome_arquivo)"
                                      " VALUES (990016, 90016, 'F', 'E', 'OUTRA.txt')"));
         },
         Kind::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFolder(m_folder);
        openDemoConsole(c.company);
        select({c.order});
        c.before();
        LockWatchingDialogs dialogs(session());
        QList<int> rows;
        for (int row = 0; row < list().rowCount(); ++row)
            rows << row;
        try {
            m_console->dispatch(dialogs, DispatchTab::Pendentes, rows);
        } catch (const norva::Abort&) {
        }
        ASSERT_GE(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.shown().front().kind, Kind::Question);
        EXPECT_EQ(dialogs.shown().back().kind, c.last);
        EXPECT_TRUE(dialogs.shownWhileLocked.isEmpty()) << qPrintable(dialogs.shownWhileLocked.join(u'\n'));
    }
}

} // namespace
