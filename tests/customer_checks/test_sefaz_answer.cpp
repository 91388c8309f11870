/*
 * Fixes how the text of a registration answer is read and how the query address is built, with no
 * database and no service. Tag lookup behaves as a plain text search rather than XML parsing,
 * while a separate check decides whether the whole answer is well formed. Entity decoding and the
 * cutting into registration blocks are tested on their own. The functions called are static or
 * free, so the tests share no state and can run in any order.
 */
#include "customer_checks/DocumentManagerClient.h"
#include "customer_checks/HtmlEntities.h"
#include "customer_checks/SefazAnswer.h"
#include "customer_checks/U_SEFAZ.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

struct TagCase {
    const char* name;
    QString tag;
    QString xml;
    QString expected;
};

TEST(SefazAnswerTest, GetValueTagReadsTheFirstBareElement)
{
    // An empty result stands for a missing element as well as for an empty one, so a caller cannot
    // tell them apart. The opening tag must match exactly: an attribute, a prefix or another
    // letter case hides the element.
    const TagCase cases[] = {
        {"plain", "cStat", "<a><cStat>111</cStat></a>", "111"},
        {"first of several", "IE", "<IE>1</IE><IE>2</IE>", "1"},
        {"attributes make the tag unknown", "xNome", "<xNome lang=\"pt\">MERCADO</xNome>", ""},
        {"names are case-sensitive", "cstat", "<cStat>111</cStat>", ""},
        {"no closing tag", "xNome", "<xNome>MERCADO", ""},
        {"no opening tag", "xNome", "MERCADO</xNome>", ""},
        {"closing before opening", "a", "</a><a>x</a>", ""},
        {"empty element", "xCpl", "<xCpl></xCpl>", ""},
        {"namespaces are not resolved", "cStat", "<nfe:cStat>111</nfe:cStat>", ""},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(TF_SEFAZ::GetValueTag(c.tag, c.xml), c.expected) << c.name;
}

TEST(SefazAnswerTest, FindStringIsCaseSensitive)
{
    // The first argument is the text looked for, the second the text searched.
    EXPECT_TRUE(TF_SEFAZ::FindString(QStringLiteral("EXCEPTION"), QStringLiteral("x EXCEPTION y")));
    EXPECT_FALSE(TF_SEFAZ::FindString(QStringLiteral("EXCEPTION"), QStringLiteral("x Exception y")));
    EXPECT_TRUE(TF_SEFAZ::FindString(QStringLiteral("EspdManNFeException"), QStringLiteral("EspdManNFeException|")));
}

TEST(SefazAnswerTest, HtmlEntitiesAreDecodedOnce)
{
    // One pass only: "&amp;lt;" becomes "&lt;" and is not decoded again to "<". Decimal and
    // hexadecimal codes both work, so &#201; gives É and &#xC7; gives Ç. Unknown names, a bare
    // ampersand, code 0 and the surrogate D800 stay as written.
    const std::pair<QString, QString> cases[] = {
        {"JOS&Eacute; &amp; FILHOS", "JOSÉ & FILHOS"},
        {"&amp;lt;", "&lt;"},
        {"COM&#201;RCIO &#xC7;&#xe3;O", "COMÉRCIO ÇãO"},
        {"AT&T", "AT&T"},
        {"NOME &ndash; D&rsquo;ALVA &euro; &Scaron;", "NOME – D’ALVA € Š"},
        {"&naoexiste; fica", "&naoexiste; fica"},
        {"&#0; e &#xD800; ficam", "&#0; e &#xD800; ficam"},
        {"SEM ENTIDADES", "SEM ENTIDADES"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(decodeHtmlEntities(text), expected) << qPrintable(text);
}

TEST(SefazAnswerTest, MalformationAcceptsHtmlNamesAndFindsCutAnswers)
{
    // An empty text means no defect was found. Atilde is an HTML name that plain XML does not
    // define, so a strict parser alone would refuse this whole answer.
    EXPECT_TRUE(SefazAnswer::malformation(QStringLiteral("<a><b>JO&Atilde;O &amp; CIA</b></a>")).isEmpty());
    EXPECT_TRUE(SefazAnswer::malformation(QStringLiteral("<?xml version=\"1.0\"?><a>x</a>\r\n")).isEmpty());
    // The outer element is never closed, as in an answer cut off in transit. Plain text and an
    // empty answer are refused as well.
    EXPECT_FALSE(SefazAnswer::malformation(QStringLiteral("<a><b>x</b>")).isEmpty());
    EXPECT_FALSE(SefazAnswer::malformation(QStringLiteral("Servidor em manutenção")).isEmpty());
    EXPECT_FALSE(SefazAnswer::malformation(QString()).isEmpty());
    // Any HTML name is the manager's text, known to us or not; the answer is whole.
    EXPECT_TRUE(SefazAnswer::malformation(QStringLiteral("<a>D&rsquo;ALVA &ndash; &euro;</a>")).isEmpty());
    EXPECT_TRUE(SefazAnswer::malformation(QStringLiteral("<a>&desconhecida;</a>")).isEmpty());
}

TEST(SefazAnswerTest, InfCadBlocksRunToTheNextClosingTag)
{
    // The third block has no closing tag and is left out, while the two before it are still
    // returned, with their own tags included.
    const QStringList blocks = SefazAnswer::infCadBlocks(
        QStringLiteral("<x><infCad><IE>1</IE></infCad><infCad><IE>2</IE></infCad><infCad><IE>3</IE></x>"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0], QStringLiteral("<infCad><IE>1</IE></infCad>"));
    EXPECT_EQ(blocks[1], QStringLiteral("<infCad><IE>2</IE></infCad>"));
}

TEST(SefazAnswerTest, QueryValuesCannotChangeTheRequest)
{
    DocumentManagerRequest request;
    request.address = QStringLiteral("http://127.0.0.1:18089");
    request.grupo = QStringLiteral("NORVA");
    request.companyCnpj = QStringLiteral("11222333000181");
    // The value carries the characters that end a parameter, start another or open a fragment.
    // Unescaped, it would add a second UF and grupo and cut the address at the hash.
    request.document = QStringLiteral("12.345.678/0001-95&UF=XX&grupo=OUTRO#fim");
    request.uf = QStringLiteral("SP cnpj=1+2");
    const QUrl url = DocumentManagerClient::queryUrl(request);
    EXPECT_EQ(url.path(), QStringLiteral("/ManagerAPIWeb/nfe/conscad"));
    EXPECT_TRUE(url.fragment().isEmpty());
    const QUrlQuery query(url);
    // Asks for all values of the name, because a smuggled second grupo would show up only as
    // another list entry.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("grupo")), QStringList{QStringLiteral("NORVA")});
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("UF"), QUrl::FullyDecoded), QStringList{request.uf});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("CNPJConsCad"), QUrl::FullyDecoded), request.document);
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("2F0001-95%26UF%3DXX%26grupo%3DOUTRO%23fim")));
    // The plus sign must travel as %2B, since servers that decode form data read a bare plus as a
    // space.
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("UF=SP%20cnpj%3D1%2B2")));
}

} // namespace
