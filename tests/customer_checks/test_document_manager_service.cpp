/*
 * Checks the substitute document manager from the outside: the fixture starts it on a loopback
 * port, a real client sends it HTTP requests, and the tests read the answer text that comes back.
 * Answers and failures arrive through the same string, so one comparison covers both. The port has
 * to be known before a request is built, which is why the service starts in SetUp. The last test
 * needs no running service and feeds temporary files to the table and credential readers.
 */
#include "DocumentManagerService.h"
#include "customer_checks/DocumentManagerClient.h"
#include "customer_checks/SefazAnswer.h"
#include "core/Error.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

using services::DocumentManagerService;

// The test framework builds a new fixture for each test, so the request count, the forced status
// and the raw answers do not carry over from one test to the next.
class DocumentManagerServiceTest : public ::testing::Test {
protected:
    void SetUp() override { m_port = m_service.start(); }

    // A complete request that the service accepts; tests start from it and spoil one value. The
    // initializers are positional and must follow the field order of DocumentManagerRequest.
    DocumentManagerRequest request(const QString& document) const
    {
        return {QStringLiteral("http://127.0.0.1:%1").arg(m_port), QStringLiteral("NORVA"), QStringLiteral("11222333000181"),
                QStringLiteral("norva.edoc"), QStringLiteral("edoc-demo"), document, QStringLiteral("SP")};
    }

    // The answer, or the failure's text.
    QString get(const DocumentManagerRequest& r)
    {
        // Only norva::Error becomes text. An exception of another type leaves the helper and fails
        // the test.
        try {
            return m_client.get(r);
        } catch (const norva::Error& error) {
            return QStringLiteral("erro: ") + error.message();
        }
    }

    DocumentManagerService m_service;
    DocumentManagerClient m_client;
    int m_port = 0;
};

TEST_F(DocumentManagerServiceTest, RejectsWrongCredentialsAndMissingValues)
{
    struct RejectCase {
        const char* name;
        std::function<void(DocumentManagerRequest&)> change;
        QString expected;
    };
    // Each case changes a single field of a good request, so the status can have only that cause:
    // 401 for credentials, 400 for a value left out.
    const RejectCase cases[] = {
        {"unknown user", [](DocumentManagerRequest& r) { r.usuario = QStringLiteral("outro"); }, "erro: HTTP 401"},
        {"wrong password", [](DocumentManagerRequest& r) { r.senha = QStringLiteral("x"); }, "erro: HTTP 401"},
        {"no group", [](DocumentManagerRequest& r) { r.grupo.clear(); }, "erro: HTTP 400"},
        {"no company", [](DocumentManagerRequest& r) { r.companyCnpj.clear(); }, "erro: HTTP 400"},
        {"no document", [](DocumentManagerRequest& r) { r.document.clear(); }, "erro: HTTP 400"},
    };
    for (const RejectCase& c : cases) {
        DocumentManagerRequest r = request(QStringLiteral("12345678000195"));
        c.change(r);
        // Compares only the beginning, leaving the rest of the message free.
        EXPECT_TRUE(get(r).startsWith(c.expected)) << c.name;
    }
    // One request per case: refused requests count too, and the client sends even incomplete ones
    // instead of stopping them itself.
    EXPECT_EQ(m_service.requestCount(), 5);
}

TEST_F(DocumentManagerServiceTest, AnswersByDocumentDigitsWithUnknownOnesNotRegistered)
{
    const QString known = get(request(QStringLiteral("12.345.678/0001-95")));
    EXPECT_EQ(SefazAnswer::valueTag(QStringLiteral("cStat"), known), QStringLiteral("111"));
    EXPECT_TRUE(SefazAnswer::malformation(known).isEmpty()) << qPrintable(SefazAnswer::malformation(known));
    const QString unknown = get(request(QStringLiteral("00.000.000/0000-00")));
    // An unregistered document is a normal answer with its own status, not an HTTP failure.
    EXPECT_EQ(SefazAnswer::valueTag(QStringLiteral("cStat"), unknown), QStringLiteral("259"));

    // The forced status wins even for a document that was answered a moment ago. It stays in force
    // until it is set back to 0, so the reset has to come before the next request.
    m_service.setForcedStatus(503);
    EXPECT_TRUE(get(request(QStringLiteral("12.345.678/0001-95"))).startsWith(QStringLiteral("erro: HTTP 503")));
    m_service.setForcedStatus(0);
    // Raw answers are keyed by the document text, even one without digits, and reach the caller
    // unchanged although this one is not XML.
    m_service.setRawAnswer("qualquer", "texto livre");
    EXPECT_EQ(get(request(QStringLiteral("qualquer"))), QStringLiteral("texto livre"));
}

TEST(DocumentManagerServiceFiles, TableAndCredentialFilesAreRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile table(folder.filePath(QStringLiteral("tabela.txt")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // Four lines give two entries, as the comment and the blank line are skipped. Name and
    // registration may be left out, and punctuation is dropped: 12.345 is read as 12345.
    table.write("# documento;resposta;nome;ie\n12.345.678/0001-95;lenta\n\n99999999000191;varios-inativo;MERCADO;12.345\n");
    // Closing writes out what QFile still buffers; the reader opens the file by name and would
    // otherwise find it incomplete.
    table.close();
    const auto registrations = DocumentManagerService::readTable(table.fileName().toStdString());
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[0].document, "12345678000195");
    EXPECT_EQ(registrations[0].answer, DocumentManagerService::Answer::Lenta);
    EXPECT_EQ(registrations[1].answer, DocumentManagerService::Answer::VariosInativos);
    EXPECT_EQ(registrations[1].nome, "MERCADO");
    EXPECT_EQ(registrations[1].ie, "12345");

    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write("12345678000195;desconhecida\n");
    table.close();
    // An unknown answer word rejects the table with an exception instead of dropping the line.
    EXPECT_THROW(DocumentManagerService::readTable(table.fileName().toStdString()), std::runtime_error);

    QFile credentials(folder.filePath(QStringLiteral("credenciais.txt")));
    ASSERT_TRUE(credentials.open(QIODevice::WriteOnly));
    // Only the first colon separates user and password, so the password keeps its own colons.
    credentials.write("# usuario:senha\nusuario.a:senha:com:dois-pontos\n");
    credentials.close();
    const auto pairs = DocumentManagerService::readCredentials(credentials.fileName().toStdString());
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, "usuario.a");
    EXPECT_EQ(pairs[0].second, "senha:com:dois-pontos");
}

} // namespace
