/*
 * Plays the part of the ERP around the routing module: it opens a libpq connection, loads the
 * shared library and calls its exported functions from menu actions. start must succeed before the
 * menu is used, since it sets the connection and the function pointers that synchronise and
 * openRouting use unchecked. Each synchronisation first writes the session rows through the
 * connection and then passes that same connection to the module. The window keeps ownership of
 * both connection and library and releases them in its destructor.
 */
#include "HostWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

// NORVA_MODULE overrides the path. The default is relative to the executable and not to the
// working directory, so the host can be started from anywhere.
QString libraryPath()
{
    const QByteArray configured = qgetenv("NORVA_MODULE");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libnorva_routing.so"));
}

} // namespace

HostWindow::HostWindow()
{
    setWindowTitle(QStringLiteral("Norva ERP"));
    resize(900, 600);
    auto* label = new QLabel(QStringLiteral("Norva - Sistemas Corporativos\n\nLogística › Integração Roteirização"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    QMenu* logistics = menuBar()->addMenu(QStringLiteral("&Logística"));
    logistics->addAction(QStringLiteral("Integração Roteirização (modal)"), this, [this] { openRouting(true); });
    logistics->addAction(QStringLiteral("Integração Roteirização"), this, [this] { openRouting(false); });
    logistics->addSeparator();
    logistics->addAction(QStringLiteral("Sincronizar módulo"), this, [this] { synchronise(); });
    logistics->addAction(QStringLiteral("&Sair"), this, &QWidget::close);
}

HostWindow::~HostWindow()
{
    // The order matters: the module's exit function lives in the library, so it runs before
    // dlclose, and the connection that the module was given is closed last. Each test covers a
    // start that stopped halfway.
    if (m_exit)
        m_exit();
    if (m_library)
        dlclose(m_library);
    if (m_connection)
        PQfinish(m_connection);
}

void HostWindow::fail(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Norva ERP"), message);
}

bool HostWindow::start()
{
    // The short circuit keeps the module from being loaded without a connection.
    if (!connectDatabase() || !loadModule())
        return false;
    synchronise();
    statusBar()->showMessage(QStringLiteral("Conectado a %1 como %2")
                                 .arg(QString::fromUtf8(PQdb(m_connection)), QString::fromUtf8(PQuser(m_connection))));
    const QStringList arguments = QCoreApplication::arguments();
    // Queued, so the routing window opens once the event loop runs, after main has shown this
    // window.
    if (arguments.contains(QStringLiteral("--open")))
        QMetaObject::invokeMethod(this, [this] { openRouting(false); }, Qt::QueuedConnection);
    return true;
}

bool HostWindow::connectDatabase()
{
    // libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE, password file) names the database.
    m_connection = PQconnectdb("");
    // libpq returns a connection object even when connecting fails, and the error text is read
    // from it. It stays in m_connection, so the destructor frees it in that case too.
    if (PQstatus(m_connection) != CONNECTION_OK) {
        fail(QStringLiteral("Não foi possível conectar ao banco de dados:\n%1").arg(QString::fromUtf8(PQerrorMessage(m_connection))));
        return false;
    }
    return true;
}

bool HostWindow::writeHandOverRows()
{
    // The module's own reconnection logs in exactly as we did; the password never travels here.
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("LANGUAGE"), QString::fromLocal8Bit(qgetenv("NORVA_LANGUAGE")).isEmpty() ? QStringLiteral("1") : QString::fromLocal8Bit(qgetenv("NORVA_LANGUAGE"))},
        {QStringLiteral("DEFAULT COMPANY"), qEnvironmentVariableIsEmpty("NORVA_COMPANY") ? QStringLiteral("3") : QString::fromLocal8Bit(qgetenv("NORVA_COMPANY"))},
        {QStringLiteral("USER NAME"), QString::fromUtf8(PQuser(m_connection))},
        {QStringLiteral("SERVER NAME"), QString::fromUtf8(PQhost(m_connection))},
        {QStringLiteral("PORT"), QString::fromUtf8(PQport(m_connection))},
        {QStringLiteral("DATABASE NAME"), QString::fromUtf8(PQdb(m_connection))},
    };
    // Numbers the rows from 1 in the order of the list, so LANGUAGE gets 1 and DATABASE NAME gets
    // 6.
    int order = 1;
    for (const auto& [name, value] : rows) {
        // The three byte arrays must outlive the PQexecParams call, because values holds only
        // pointers into them.
        const QByteArray key = ("*BDE*" + name).toUtf8();
        const QByteArray text = value.toUtf8();
        const QByteArray position = QByteArray::number(order++);
        const char* values[] = {key.constData(), text.constData(), position.constData()};
        PGresult* result = PQexecParams(m_connection,
                                        "insert into norva.norva_session(name, c_value, n_value) values ($1, $2, $3)",
                                        3, nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        // The message belongs to the result, so it is copied before PQclear frees it.
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        if (!ok) {
            fail(QStringLiteral("Não foi possível gravar os parâmetros da sessão:\n%1").arg(error));
            return false;
        }
    }
    // The host's session works for its default company, as the ERP's own login does.
    const QByteArray company = rows[1].second.toUtf8();
    // Uses the value of the second row, DEFAULT COMPANY, by its position: reordering the list
    // above would send another value here.
    const char* values[] = {company.constData()};
    PGresult* result = PQexecParams(m_connection, "select pkg_norva.set_empresa($1::numeric)", 1, nullptr, values, nullptr, nullptr, 0);
    PQclear(result);
    return true;
}

bool HostWindow::loadModule()
{
    const QString path = libraryPath();
    // RTLD_NOW resolves the library's functions at once, so an unresolved one is reported here and
    // not at a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    m_library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        fail(QStringLiteral("Não foi possível carregar o módulo %1:\n%2").arg(path, QString::fromLocal8Bit(dlerror())));
        return false;
    }
    m_dbSync = reinterpret_cast<DBSyncFunction>(dlsym(m_library, "DBSync"));
    m_open = reinterpret_cast<OpenFunction>(dlsym(m_library, "Ex_F_IntegracaoPedidosRoteirizacao"));
    m_exit = reinterpret_cast<ExitFunction>(dlsym(m_library, "LibExit"));
    // All three are required, since later calls use them without a test.
    if (!m_dbSync || !m_open || !m_exit) {
        fail(QStringLiteral("O módulo %1 não exporta as funções esperadas.").arg(path));
        return false;
    }
    return true;
}

void HostWindow::synchronise()
{
    // If the rows cannot be written, the module is not called; writeHandOverRows has already shown
    // the error.
    if (writeHandOverRows())
        m_dbSync(nullptr, m_connection, nullptr);
}

void HostWindow::openRouting(bool modal)
{
    m_open(nullptr, modal ? 1 : 0);
}
