/*
 * Runs the sefaz command as a program against the cloned database and checks its exit status and
 * printed lines. The clone's parameters point to the service inside the test process, so the
 * program's query comes back here. A decision ends with 0, a query without one with 1 and a usage
 * error with 2.
 */
#include "SefazTestSupport.h"

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace {

struct CommandCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QStringList lines; // lines the output must hold, the first one first
};

class SefazCommandTest : public sefaztest::SefazDatabaseTest {
protected:
    // Puts the command name in front and passes the clone's connection, so cases list only the
    // options.
    std::pair<int, QStringList> run(const QStringList& arguments)
    {
        const testsupport::ProgramRun result =
            testsupport::runRouting(m_database->conninfo(), QStringList{QStringLiteral("sefaz")} + arguments);
        return {result.status, result.lines};
    }
};

TEST_F(SefazCommandTest, PrintsTheResultThenEveryField)
{
    const CommandCase cases[] = {
        {"inactive", {"--company", "7", "--cnpj", "01.234.567/0001-84", "--uf", "SC"}, 0,
         {"resultado: 1", "SituacaoRetorno: 111", "SituacaoCadastro: 0", "Nome: SUPERMERCADOS IRMÃOS GONÇALVES LTDA",
          "Endereco: RUA DO COMÉRCIO, SALA 2", "Cidade: FLORIANÓPOLIS", "CEP: 88010-000", "UF: SC", "CNAE: 4639701"}},
        // No decision is a failed query: exit status 1.
        {"company without parameters", {"--company", "6", "--cnpj", "01.234.567/0001-84", "--uf", "SC"}, 1,
         {"resultado: -1", "MotivoRetorno: Parametros NFE não configurado para a empresa", "Nome: "}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [exitCode, lines] = run(c.arguments);
        EXPECT_EQ(exitCode, c.exitCode);
        // One result line and fifteen fields. It stops the test on a mismatch, because the loop
        // below indexes the lines directly.
        ASSERT_EQ(lines.size(), 16) << qPrintable(lines.join(u'\n'));
        EXPECT_EQ(lines.first(), c.lines.first());
        for (const QString& line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << qPrintable(line);
        // The order matters: field i is expected on line i + 1, after the result.
        const QStringList names = {"SituacaoRetorno", "MotivoRetorno", "SituacaoCadastro", "Nome", "Fantasia", "CNPJ", "IE",
                                   "Endereco", "Numero", "Bairro", "Cidade", "CEP", "UF", "RegimeApuracao", "CNAE"};
        for (int i = 0; i < names.size(); ++i)
            EXPECT_TRUE(lines[i + 1].startsWith(names[i] + QStringLiteral(": "))) << qPrintable(lines[i + 1]);
    }
    // Without --uf the arguments are incomplete, which is a usage error rather than a failed
    // query.
    EXPECT_EQ(run({"--company", "7", "--cnpj", "01.234.567/0001-84"}).first, 2);
}

} // namespace
