/*
 * Checks how one named field is read out of a JSON reply and how chosen values are blanked in a
 * reply's text. A fixed table pins the search rules and a very deep document bounds the nesting.
 * Two loops then mutate valid replies: one feeds broken text to the text reader and to the
 * blanking, the other compares the text reader with the reader of an already parsed document.
 */
#include "support/Mutations.h"
#include "monitoring/JsonFields.h"

#include <gtest/gtest.h>

namespace {

using monitoring::getCamposJsonString;

struct FieldCase {
    const char* name;
    const char* json;
    const char* field;
    const char* expected;
};

// The search goes depth first in the order of the text: in {"z":{"id":"1"},"a":{"id":"2"}} it
// meets z first and gives "1", though a sorts before z. An empty or null match is passed over, so
// "data":"" followed by a nested "data":"7" gives "7". Of an array only the first element is
// entered, and an array without an object there ends the whole search.
TEST(JsonFieldFinder, FindsTheFirstNonEmptyFieldInDocumentOrder)
{
    const FieldCase cases[] = {
        {"nested in an array, any case", R"({"a":{"b":[{"success":"true"}]}})", "SUCCESS", "true"},
        {"not json", "<html>erro</html>", "success", ""},
        {"json array, not an object", R"([{"success":"true"}])", "success", ""},
        {"empty text", "", "token", ""},
        {"name trimmed, value not", R"({" Token ":"abc"})", "token", "abc"},
        {"document order, not key order", R"({"z":{"id":"1"},"a":{"id":"2"}})", "id", "1"},
        {"empty match goes on", R"({"data":"","x":{"data":"7"}})", "data", "7"},
        {"every match empty", R"({"data":"","x":{"data":null}})", "data", ""},
        {"only the first array element", R"({"list":[{"a":1},{"id":"2"}],"id":"3"})", "id", "3"},
        {"empty array ends the search", R"({"list":[],"id":"3"})", "id", ""},
        {"array of texts ends the search", R"({"list":["x"],"id":"3"})", "id", ""},
        {"array after the match is never reached", R"({"id":"3","list":[]})", "id", "3"},
        {"an object is searched, not matched by name", R"({"data":{"id":5}})", "data", ""},
        {"numbers and flags as text", R"({"n":12,"f":false,"d":2.5})", "f", "false"},
        {"integer", R"({"n":12})", "N", "12"},
        {"outside ASCII read as ?", "{\"nome\":\"S\u00e3o Jos\u00e9\"}", "nome", "S?o Jos?"},
        {"escaped text decoded", R"({"msg":"a\"b\\c"})", "msg", "a\"b\\c"},
        {"trailing garbage", R"({"id":"1"} x)", "id", ""},
    };
    // QString treats null and empty as equal, so an expected "" accepts either.
    for (const FieldCase& c : cases)
        EXPECT_EQ(getCamposJsonString(QString::fromUtf8(c.json), QString::fromUtf8(c.field)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(JsonFieldFinder, AbsurdNestingIsNotFollowed)
{
    // Valid and balanced JSON with the id under 100000 objects, so the empty result comes from the
    // depth and not from a syntax error. The shallow document after it shows that ordinary nesting
    // is still followed.
    const QString deep = QStringLiteral("{\"a\":").repeated(100000) + QStringLiteral("{\"id\":\"1\"}") + QStringLiteral("}").repeated(100000);
    EXPECT_EQ(getCamposJsonString(deep, QStringLiteral("id")), QString());
    EXPECT_EQ(getCamposJsonString(QStringLiteral("{\"a\":{\"b\":{\"id\":\"1\"}}}"), QStringLiteral("id")), QStringLiteral("1"));
}

TEST(JsonLogText, SecretsAreEmptiedAtAnyDepth)
{
    // Names match in any case, as Access_Token shows, while key order and the other values stay as
    // they came.
    const QStringList secrets = {QStringLiteral("token"), QStringLiteral("access_token")};
    EXPECT_EQ(monitoring::withoutValues(QStringLiteral(R"({"Access_Token":"s3cr3t","expires_in":7200,"data":[{"token":"x"}]})"), secrets),
              QStringLiteral(R"({"Access_Token":"","expires_in":7200,"data":[{"token":""}]})"));
    // Text that is not JSON gives nothing at all, since its secrets cannot be located and
    // returning it would show them.
    EXPECT_EQ(monitoring::withoutValues(QStringLiteral("token=s3cr3t"), secrets), QString());
}

// Whatever a service sends back, the finder answers a text and never crashes or throws.
TEST(JsonFieldFinder, FuzzedRepliesGiveATextOrNothing)
{
    const QByteArray valid[] = {
        R"({"success":true,"data":{"id":123,"itens":[{"codigo":"A1","nome":"S\u00e3o"}]},"message":null})",
        R"({"access_token":"eyJ.abc","token_type":"bearer","expires_in":7199})",
        R"({"status":"DONE","pois":["1","2"],"idRoute":"R-9"})",
    };
    const char* const fields[] = {"id", "codigo", "success", "access_token", "status", "nome"};
    testsupport::Mutator mutator(20261215);
    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        const QByteArray reply = mutator.mutate(valid[round % 3]);
        const QString text = QString::fromUtf8(reply);
        const QString value = getCamposJsonString(text, QString::fromLatin1(fields[round % 6]));
        found += value.isEmpty() ? 0 : 1;
        (void)monitoring::withoutValues(text, {QStringLiteral("access_token")});
    }
    // Guards against a run in which the mutations leave nothing to find and the loop proves
    // nothing.
    EXPECT_GT(found, 0);
}

// A reply's fields are read from the document parsed as it came; they must read as getCamposJsonString
// reads the text, outside ASCII included, whatever the reply.
TEST(JsonFieldFinder, FieldsOfTheParsedReplyReadAsTheTextFinderReadsThem)
{
    const QByteArray valid[] = {
        "{\"success\":true,\"data\":{\"n\u00famero\":7,\"id\":\"S\u00e3o-1\",\"itens\":[{\"codigo\":\"A\u00e71\"}]}}",
        R"({"data":[],"success":true,"id":"9"})",
        "{\" Id \":\"\u00e9\",\"status\":\"DONE\",\"x\":{\"success\":\"\"}}",
    };
    // "n?mero" is the key número with its letter outside ASCII read as "?", so the two readers are
    // compared on names as well as values.
    const char* const fields[] = {"id", "codigo", "success", "data", "status", "n?mero"};
    testsupport::Mutator mutator(32027);
    int compared = 0;
    for (int round = 0; round < 8000; ++round) {
        const QString text = QString::fromUtf8(mutator.mutate(valid[round % 3]));
        const std::optional<nlohmann::ordered_json> document = monitoring::parseJsonObject(text);
        if (!document)
            continue;
        ++compared;
        for (const char* field : fields)
            EXPECT_EQ(monitoring::textoCampoJson(*document, QString::fromLatin1(field)), getCamposJsonString(text, QString::fromLatin1(field)))
                << text.toStdString() << " / " << field;
    }
    EXPECT_GT(compared, 500);
}

} // namespace
