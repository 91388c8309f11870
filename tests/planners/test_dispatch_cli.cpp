#include "test_dispatch_support.h"

#include "support/ProgramRun.h"

#include <QRegularExpression>

namespace {

using namespace dispatchtest;

struct CliCase {
    const char* name;
    QStringList arguments; // after "dispatch", with the period of the demo orders added
    bool blockFolder;      // the export folder lies under a regular file
    int exitCode;
    const char* expectedLine; // a line the output must hold (regular expression)
    int files;                // "arquivo:" lines, each naming a file that exists
    QList<qint64> registered; // orders registered afterwards with a file of this run
};

void PrintTo(const CliCase& c, std::ostream* out) { *out << c.name; }

class DispatchCliTest : public DispatchTest, public ::testing::WithParamInterface<CliCase> {
protected:
    testsupport::ProgramRun run(const QStringList& arguments)
    {
        return testsupport::runRouting(m_database->conninfo(), QStringList{QStringLiteral("dispatch")} + arguments, true);
    }
};

TEST_P(DispatchCliTest, RunsTheTabsDispatchLikeTheWindow)
{
    const CliCase& c = GetParam();
    if (c.blockFolder) {
        QFile blocker(m_dir.path() + QStringLiteral("/comum"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setFolder(blocker.fileName() + QStringLiteral("/remessa"));
    }
    const QDate today = QDate::currentDate();
    const testsupport::ProgramRun result = run(c.arguments + QStringList{QStringLiteral("--from"), today.addYears(-1).toString(QStringLiteral("dd/MM/yyyy")),
                                                         QStringLiteral("--to"), today.addYears(1).toString(QStringLiteral("dd/MM/yyyy"))});
    EXPECT_EQ(result.status, c.exitCode) << result.output.toStdString();
    const QStringList lines = result.output.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(lines.filter(QRegularExpression(QString::fromUtf8(c.expectedLine))).isEmpty()) << result.output.toStdString();
    const QStringList written = lines.filter(QRegularExpression(QStringLiteral("^arquivo: ")));
    EXPECT_EQ(written.size(), c.files) << result.output.toStdString();
    for (const QString& line : written)
        EXPECT_TRUE(QFileInfo::exists(line.mid(9))) << line.toStdString();
    for (qint64 order : c.registered)
        EXPECT_TRUE(registeredFile(order).startsWith(m_folder + u'/')
                    || QFileInfo::exists(m_folder + u'/' + registeredFile(order)))
            << order << " " << registeredFile(order).toStdString();
    if (c.registered.isEmpty()) {
        EXPECT_EQ(registered({90016, 90019, 90008}), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchCliTest,
    ::testing::Values(
        CliCase{"PathFind", {"--company", "3", "--orders", "90016", "--yes"}, false, 0,
                "^informação: Arquivos gerados com sucesso!$", 3, {90016}},
        CliCase{"Generic", {"--company", "1", "--orders", "90019,90020", "--yes"}, false, 0,
                "^informação: Arquivo gerado com sucesso!$", 2, {90019, 90020}},
        CliCase{"Roadnet", {"--company", "5", "--orders", "90017,90018", "--yes"}, false, 0,
                "^informação: Arquivos gerados com sucesso!$", 2, {90017, 90018}},
        CliCase{"ResendFromEnviados", {"--company", "3", "--orders", "90003", "--tab", "enviados", "--yes"}, false, 0,
                "^informação: Arquivos gerados com sucesso!$", 3, {90003}},
        CliCase{"QuestionAnsweredNo", {"--company", "3", "--orders", "90016"}, false, 0,
                "^pergunta: Confirma a geração .* Não$", 0, {}},
        CliCase{"OrderNotListed", {"--company", "3", "--orders", "12345", "--yes"}, false, 1,
                "^erro: O pedido 12345 não está na lista \"Pendentes\".$", 0, {}},
        CliCase{"WriterFails", {"--company", "3", "--orders", "90016", "--yes"}, true, 1,
                "^erro: Não foi possível gerar o arquivo de remessa para clientes!", 0, {}},
        CliCase{"RavexOrderNotListed", {"--company", "4", "--orders", "12345", "--yes"}, false, 1,
                "^erro: O pedido 12345 não está na lista \"Pendentes\".$", 0, {}},
        CliCase{"NeitherAllNorOrders", {"--company", "3", "--yes"}, false, 2, "^erro: informe --all ou --orders$", 0, {}}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// What the window's company list would not offer, no command takes: an unknown company, or one the
// user is not permitted.
TEST_F(DispatchTest, CommandsRefuseCompaniesOutsideTheUsersList)
{
    exec(QStringLiteral("INSERT INTO norva.permissao_usuario_empresa (usuario, codigo_empresa) VALUES (session_user, 1)"));
    const QString period = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList commands[] = {
        {QStringLiteral("orders"), QStringLiteral("--from"), period, QStringLiteral("--to"), period},
        {QStringLiteral("--yes"), QStringLiteral("dispatch"), QStringLiteral("--all"), QStringLiteral("--from"), period,
         QStringLiteral("--to"), period},
        {QStringLiteral("routed"), QStringLiteral("--from"), period, QStringLiteral("--to"), period},
        {QStringLiteral("import"), QStringLiteral(NORVA_SOURCE_DIR "/tests/fixtures/pathfind_returns/basico_valido.txt")},
        {QStringLiteral("sefaz"), QStringLiteral("--cnpj"), QStringLiteral("1"), QStringLiteral("--uf"), QStringLiteral("SP")},
    };
    for (const char* company : {"3", "999"}) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE(command.join(u' ').toStdString() + " --company " + company);
            const testsupport::ProgramRun result = testsupport::runRouting(
                m_database->conninfo(), command + QStringList{QStringLiteral("--company"), QLatin1String(company)}, true);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.output.trimmed(),
                      QStringLiteral("erro: A empresa %1 não está na lista de empresas do usuário.").arg(QLatin1String(company)));
        }
    }
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT count(*) FROM norva_ven.retorno_roteirizador WHERE nome_arquivo = "
                                          "'basico_valido.txt'")),
              0);
}

} // namespace
