#include "net/HttpReplyReader.h"
#include "support/Mutations.h"

#include <gtest/gtest.h>

namespace {

using Failure = net::HttpReplyReader::Failure;

struct Outcome {
    bool complete = false;
    Failure failure = Failure::None;
    int status = 0;
    QString reason;
    QByteArray contentType;
    QByteArray body;
    bool keeps = false;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "complete=" << o.complete << " failure=" << int(o.failure) << " status=" << o.status << " reason="
               << o.reason.toStdString() << " type=" << o.contentType.toStdString() << " body=" << o.body.toStdString()
               << " keeps=" << o.keeps;
}

Outcome outcomeOf(const net::HttpReplyReader& reader)
{
    return {reader.complete(), reader.failure(), reader.status(), reader.reason(), reader.header("content-type"), reader.body(),
            reader.keepsConnection()};
}

// Fed in the given pieces, then the close when asked for.
Outcome read(const QList<QByteArray>& pieces, bool close, qint64 maximumBodyBytes)
{
    net::HttpReplyReader reader(maximumBodyBytes);
    for (const QByteArray& piece : pieces)
        reader.feed(piece);
    if (close)
        reader.finish();
    return outcomeOf(reader);
}

struct ReplyCase {
    const char* name;
    QByteArray input;
    bool close;
    Outcome expected;
    qint64 maximumBodyBytes = 64;
};

const QByteArray kJson = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"ok\":true}";

const ReplyCase kCases[] = {
    {"content-length", kJson, false, {true, Failure::None, 200, "OK", "application/json", "{\"ok\":true}", true}},
    {"empty by length", "HTTP/1.1 201 Created\r\ncontent-length: 0\r\n\r\n", false, {true, Failure::None, 201, "Created", "", "", true}},
    {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nok", false, {true, Failure::None, 200, "OK", "", "ok", true}},
    {"chunked with extensions and trailers",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;name=\"v\"\r\nWiki\r\nA ; x\r\npedia in c\r\n0;last\r\nExpires: never\r\nX-Sum: 1\r\n\r\n",
     false, {true, Failure::None, 200, "OK", "", "Wikipedia in c", true}},
    {"chunked beside a length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
     {true, Failure::None, 200, "OK", "", "ok", false}},
    {"until close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it", true,
     {true, Failure::None, 200, "OK", "text/plain", "all of it", false}},
    {"until close, still open", "HTTP/1.1 200 OK\r\n\r\nso far", false, {false, Failure::None, 200, "OK", "", "so far", false}},
    {"unknown coding runs to the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nzz", true, {true, Failure::None, 200, "OK", "", "zz", false}},
    {"100-continue skipped", "HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
     false, {true, Failure::None, 200, "OK", "", "ok", true}},
    {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false, {true, Failure::None, 204, "No Content", "", "", true}},
    {"304 has no body", "HTTP/1.1 304 Not Modified\r\n\r\n", false, {true, Failure::None, 304, "Not Modified", "", "", true}},
    {"connection close", "HTTP/1.1 200 OK\r\nConnection: Keep-Alive, Close\r\nContent-Length: 2\r\n\r\nok", false,
     {true, Failure::None, 200, "OK", "", "ok", false}},
    {"HTTP/1.0 closes", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false, {true, Failure::None, 200, "OK", "", "ok", false}},
    {"HTTP/1.0 kept alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nok", false,
     {true, Failure::None, 200, "OK", "", "ok", true}},
    {"bare line feeds, folded value, no reason", "HTTP/1.1 404\nContent-Type: text/plain;\n charset=utf-8\nContent-Length: 1\n\nx", false,
     {true, Failure::None, 404, "", "text/plain; charset=utf-8", "x", true}},
    {"latin-1 reason", "HTTP/1.1 500 Erro n\xe3o previsto\r\nContent-Length: 0\r\n\r\n", false,
     {true, Failure::None, 500, QStringLiteral("Erro n\u00e3o previsto"), "", "", true}},
    {"bytes after the answer", kJson + "HTTP/1.1", false, {true, Failure::None, 200, "OK", "application/json", "{\"ok\":true}", false}},
    {"malformed status line", "HTTP/1.1 2OO OK\r\n\r\n", false, {false, Failure::Malformed, 0, "", "", "", false}},
    {"not HTTP", "ICY 200 OK\r\n\r\n", false, {false, Failure::Malformed, 0, "", "", "", false}},
    {"status below 100", "HTTP/1.1 099 Odd\r\n\r\n", false, {false, Failure::Malformed, 0, "", "", "", false}},
    {"status glued to reason", "HTTP/1.1 200OK\r\n\r\n", false, {false, Failure::Malformed, 0, "", "", "", false}},
    {"header without colon", "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\nok", false, {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"control byte in a value", QByteArray("HTTP/1.1 200 OK\r\nX-A: a\0b\r\n\r\n", 29), false,
     {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"bad content-length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"lengths that disagree", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nokk", false,
     {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"chunk size with junk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4 x\r\nWiki\r\n", false,
     {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"chunk size overflow", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\n", false,
     {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"chunk not ended by a line break", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWikiXX\r\n0\r\n\r\n", false,
     {false, Failure::Malformed, 200, "OK", "", "", false}},
    {"declared too large", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false, {false, Failure::TooLarge, 200, "OK", "", "", false}},
    {"chunks too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + QByteArray(32, 'a') + "\r\n21\r\n", false,
     {false, Failure::TooLarge, 200, "OK", "", "", false}},
    {"streamed too large", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(65, 'a'), false, {false, Failure::TooLarge, 200, "OK", "", "", false}},
    {"cut off after the status", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, {false, Failure::CutOff, 200, "OK", "", "", false}},
    {"cut off in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWi", true, {false, Failure::CutOff, 200, "OK", "", "", false}},
    {"closed before anything", "", true, {false, Failure::CutOff, 0, "", "", "", false}},
};

TEST(HttpReplyReader, ReadsEachFramingAndRefusesWhatIsMalformedOrTooLarge)
{
    for (const ReplyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read({c.input}, c.close, c.maximumBodyBytes), c.expected);
    }
}

// The network cuts an answer anywhere: the outcome never depends on where.
TEST(HttpReplyReader, SplitAtEveryByteBoundaryReadsTheSame)
{
    for (const ReplyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (qsizetype at = 0; at <= c.input.size(); ++at)
            ASSERT_EQ(read({c.input.first(at), c.input.sliced(at)}, c.close, c.maximumBodyBytes), c.expected) << "split at " << at;
        QList<QByteArray> bytes;
        for (char byte : c.input)
            bytes.append(QByteArray(1, byte));
        EXPECT_EQ(read(bytes, c.close, c.maximumBodyBytes), c.expected) << "byte by byte";
    }
}

TEST(HttpReplyReader, HeadersAndChunkLinesAreBounded)
{
    const QByteArray field = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
    net::HttpReplyReader headers(64);
    headers.feed("HTTP/1.1 200 OK\r\n");
    for (int i = 0; i < 70 && !headers.done(); ++i)
        headers.feed(field);
    EXPECT_EQ(headers.failure(), Failure::Malformed);
    EXPECT_EQ(headers.problem(), QStringLiteral("cabeçalhos maiores que 65536 bytes"));

    // Interim answers count toward the same bound.
    net::HttpReplyReader interim(64);
    for (int i = 0; i < 4000 && !interim.done(); ++i)
        interim.feed("HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(interim.failure(), Failure::Malformed);

    // A line without its end never grows past the bound either.
    net::HttpReplyReader endless(64);
    endless.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;");
    for (int i = 0; i < 10 && !endless.done(); ++i)
        endless.feed(QByteArray(1000, 'e'));
    EXPECT_EQ(endless.failure(), Failure::Malformed);
    EXPECT_EQ(endless.problem(), QStringLiteral("linha de bloco maior que 4096 bytes"));
}

TEST(HttpReplyReader, RepeatedFieldsAreJoinedAndCountEveryByte)
{
    net::HttpReplyReader reader(64);
    const QByteArray input = "HTTP/1.1 200 OK\r\nVary: a\r\nvary: b\r\nContent-Length: 0\r\n\r\n";
    reader.feed(input);
    EXPECT_EQ(reader.header("VARY"), "a, b");
    EXPECT_EQ(reader.header("missing"), "");
    EXPECT_EQ(reader.received(), input.size());
    reader.feed("late");
    EXPECT_EQ(reader.received(), input.size() + 4);
    EXPECT_FALSE(reader.keepsConnection());
}

// Mutated answers: every reading ends once the connection closes, within its bounds, and however the
// bytes were cut into pieces the outcome is the same.
TEST(HttpReplyReaderFuzz, MutatedAnswersEndTheSameInAnyPieces)
{
    const QByteArray valid[] = {
        kJson,
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/xml\r\n\r\n"
        "5;ext=1\r\n<a/>\n\r\n3\r\nabc\r\n0\r\nTrailer: t\r\n\r\n",
        "HTTP/1.0 302 Found\r\nLocation: /x\r\nConnection: keep-alive\r\n\r\nmoved",
    };
    testsupport::Mutator mutator(8080);
    for (int round = 0; round < 6000; ++round) {
        const QByteArray input = mutator.mutate(valid[round % 3]);
        const Outcome whole = read({input}, true, 40);
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < input.size();) {
            const qsizetype size = 1 + qsizetype(mutator.next(12));
            pieces.append(input.mid(at, size));
            at += size;
        }
        net::HttpReplyReader reader(40);
        for (const QByteArray& piece : pieces)
            reader.feed(piece);
        reader.finish();
        ASSERT_EQ(outcomeOf(reader), whole) << round << ": " << input.toStdString();
        ASSERT_TRUE(reader.done()) << round;
        ASSERT_LE(reader.body().size(), 40) << round;
        ASSERT_EQ(reader.received(), input.size()) << round;
        ASSERT_FALSE(reader.keepsConnection()) << round;
        if (reader.complete())
            ASSERT_GE(reader.status(), 200) << round;
        else
            ASSERT_FALSE(reader.problem().isEmpty()) << round;
    }
}

} // namespace
