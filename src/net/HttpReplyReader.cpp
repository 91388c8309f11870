/*
 * Turns the raw bytes of an HTTP answer into status, headers and body, however the network cuts
 * them. feed() joins new bytes to the unfinished line kept from before, and process() hands whole
 * lines to readLine() and body bytes to takeBody(), which move m_state on. When the headers end,
 * startBody() decides how the body is delimited and whether the connection can live on. finish()
 * has to be called when the peer closes, since only that ends a body without a length. The first
 * failure is kept and stops the reading; later bytes are only counted.
 */
#include "net/HttpReplyReader.h"

#include <algorithm>
#include <limits>

namespace net {

namespace {

bool isTokenCharacter(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Field values, reason phrases and chunk extensions: visible characters, spaces and tabs.
bool isFieldText(QByteArrayView text)
{
    // The cast matters where char is signed: a byte such as 0xe9 would be negative there, fall
    // below 0x20 and be refused.
    return std::none_of(text.begin(), text.end(), [](char c) { return (uchar(c) < 0x20 && c != '\t') || c == 0x7f; });
}

// Returns a view into the same bytes, so the result is valid only as long as the text given.
QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Items come back in lower case for comparing. Empty ones stay: "5," gives a second, empty item,
// which the Content-Length check refuses.
QList<QByteArray> tokens(const QByteArray& list)
{
    QList<QByteArray> result;
    for (const QByteArray& item : list.split(','))
        result.append(item.trimmed().toLower());
    return result;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

HttpReplyReader::HttpReplyReader(qint64 maximumBodyBytes) : m_maximumBodyBytes(maximumBodyBytes) {}

QByteArray HttpReplyReader::header(QByteArrayView name) const
{
    QByteArray joined;
    bool found = false;
    for (const auto& [fieldName, value] : m_headers) {
        if (QByteArrayView(fieldName).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A flag, not joined.isEmpty(), decides on the separator, so an empty first value still
        // counts as an item.
        if (found)
            joined += ", ";
        joined += value;
        found = true;
    }
    return joined;
}

// m_persistent comes from the headers, m_closed from finish() and m_excess from feed().
bool HttpReplyReader::keepsConnection() const
{
    return complete() && m_persistent && !m_closed && !m_excess;
}

void HttpReplyReader::feed(QByteArrayView bytes)
{
    // Counted before the early return: HttpConnection repeats a request only while this is 0, so
    // dropped bytes must show too.
    m_received += bytes.size();
    if (failed() || bytes.isEmpty())
        return;
    if (complete()) {
        m_excess = true;
        return;
    }
    // Most pieces are read whole; only an unfinished line waits in the buffer for the next.
    const QByteArray joined = m_buffer.isEmpty() ? QByteArray() : m_buffer + bytes.toByteArray();
    // input may be a view into joined, which has to live until the rest is copied below.
    const QByteArrayView input = m_buffer.isEmpty() ? bytes : QByteArrayView(joined);
    const qsizetype used = process(input);
    if (complete() && used < input.size())
        m_excess = true;
    m_buffer = done() ? QByteArray() : input.sliced(used).toByteArray();
}

void HttpReplyReader::finish()
{
    // Set even when the answer is already complete, so that keepsConnection() turns false then
    // too.
    m_closed = true;
    if (done())
        return;
    if (m_state == State::UntilClose) {
        m_state = State::Complete;
        return;
    }
    fail(Failure::CutOff, QStringLiteral("a conexão fechou antes do fim da resposta"));
}

void HttpReplyReader::fail(Failure failure, const QString& problem)
{
    if (failed())
        return;
    m_failure = failure;
    m_problem = problem;
    // What came of a failed answer is never used; dropping it also keeps the outcome the same
    // wherever the bytes were cut.
    m_body.clear();
}

// Returns how many bytes were used. Each turn uses at least one byte or ends the loop, since a
// body with a counted size is entered only with m_remaining above 0.
qsizetype HttpReplyReader::process(QByteArrayView input)
{
    qsizetype at = 0;
    while (!done()) {
        const QByteArrayView rest = input.sliced(at);
        if (m_state == State::FixedBody || m_state == State::ChunkData || m_state == State::UntilClose) {
            if (rest.isEmpty())
                break;
            at += takeBody(rest);
            continue;
        }
        const bool headerLine = m_state == State::StatusLine || m_state == State::Headers || m_state == State::Trailers;
        const qsizetype limit = headerLine ? MaximumHeaderBytes - m_headerBytes : MaximumChunkLineBytes;
        const qsizetype end = rest.indexOf('\n');
        // Checked on unfinished lines too, or the buffer could grow without end. The line feed
        // counts: with 10 bytes left, 9 characters and a line feed pass, while 10 characters
        // without one wait and fail on the next byte.
        if (end < 0 ? rest.size() > limit : end + 1 > limit) {
            fail(Failure::Malformed, headerLine ? QStringLiteral("cabeçalhos maiores que %1 bytes").arg(MaximumHeaderBytes)
                                                : QStringLiteral("linha de bloco maior que %1 bytes").arg(MaximumChunkLineBytes));
            break;
        }
        if (end < 0)
            break;
        at += end + 1;
        if (headerLine)
            m_headerBytes += end + 1;
        QByteArrayView line = rest.first(end);
        if (line.endsWith('\r'))
            line.chop(1);
        readLine(line);
    }
    return at;
}

void HttpReplyReader::readLine(QByteArrayView line)
{
    switch (m_state) {
    case State::StatusLine: readStatusLine(line); break;
    case State::Headers: readHeaderLine(line, false); break;
    case State::Trailers: readHeaderLine(line, true); break;
    case State::ChunkSize: readChunkSize(line); break;
    // The line break after a chunk's data arrives here as an empty line. After a failure the new
    // state has no effect, as done() already stops process().
    case State::ChunkEnd:
        if (!line.isEmpty())
            fail(Failure::Malformed, QStringLiteral("fim de bloco inválido"));
        m_state = State::ChunkSize;
        break;
    default: break;
    }
}

qsizetype HttpReplyReader::takeBody(QByteArrayView available)
{
    const bool untilClose = m_state == State::UntilClose;
    const qsizetype taken = untilClose ? available.size() : qsizetype(std::min<qint64>(available.size(), m_remaining));
    // Counted sizes were checked when announced, so this limit is for a body that runs to the
    // close. With 10 bytes allowed and 8 held, 2 more are taken and 3 fail.
    if (m_body.size() + taken > m_maximumBodyBytes) {
        fail(Failure::TooLarge, QStringLiteral("corpo maior que %1 bytes").arg(m_maximumBodyBytes));
        return taken;
    }
    m_body += available.first(taken);
    if (untilClose)
        return taken;
    m_remaining -= taken;
    if (m_remaining == 0)
        m_state = m_state == State::FixedBody ? State::Complete : State::ChunkEnd;
    return taken;
}

void HttpReplyReader::readStatusLine(QByteArrayView line)
{
    // HTTP/1.1 200 OK; the reason may be empty or missing.
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line[7] >= '0' && line[7] <= '9' && line[8] == ' '
                     && std::all_of(line.begin() + 9, line.begin() + 12, [](char c) { return c >= '0' && c <= '9'; })
                     && (line.size() == 12 || line[12] == ' ') && isFieldText(line);
    // In "HTTP/1.1 200 OK" index 7 is the minor version and 9 to 11 are the code. A code such as
    // 099 has the right shape but is refused below, like the 0 of a misshapen line.
    const int status = shaped ? line.sliced(9, 3).toInt() : 0;
    if (status < 100) {
        fail(Failure::Malformed, QStringLiteral("linha de status inválida"));
        return;
    }
    m_status = status;
    m_minorVersion = line[7] - '0';
    m_reason = QString::fromLatin1(trimmed(line.sliced(12)));
    m_headers.clear();
    m_state = State::Headers;
}

// Trailers pass the same checks as headers but are not stored.
void HttpReplyReader::readHeaderLine(QByteArrayView line, bool trailer)
{
    if (line.isEmpty()) {
        if (trailer)
            m_state = State::Complete;
        else
            startBody();
        return;
    }
    if (!isFieldText(line)) {
        fail(Failure::Malformed, QStringLiteral("cabeçalho inválido"));
        return;
    }
    // A folded line continues the field before it.
    if (line.front() == ' ' || line.front() == '\t') {
        if (!trailer && m_headers.isEmpty()) {
            fail(Failure::Malformed, QStringLiteral("cabeçalho inválido"));
            return;
        }
        if (!trailer)
            m_headers.last().second += ' ' + trimmed(line).toByteArray();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // Space before the colon is no part of the name.
    const QByteArrayView name = trimmed(line.first(std::max<qsizetype>(colon, 0)));
    // A line without a colon has an empty name and fails here, so colon is a real position when
    // the value is sliced off below.
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isTokenCharacter)) {
        fail(Failure::Malformed, QStringLiteral("cabeçalho inválido"));
        return;
    }
    if (!trailer)
        m_headers.append({name.toByteArray(), trimmed(line.sliced(colon + 1)).toByteArray()});
}

void HttpReplyReader::startBody()
{
    // An interim answer (100 Continue) is followed by the real one.
    if (m_status < 200) {
        // m_headerBytes is not reset, so interim answers without end run into MaximumHeaderBytes.
        m_status = 0;
        m_reason.clear();
        m_headers.clear();
        m_state = State::StatusLine;
        return;
    }
    const QList<QByteArray> connection = tokens(header("connection"));
    // HTTP/1.0 closes unless keep-alive is named; later versions stay open unless close is. With
    // both named, close wins.
    if (connection.contains("close") || (m_minorVersion == 0 && !connection.contains("keep-alive")))
        m_persistent = false;
    // Comes before the lengths are read, because a 304 may state the Content-Length of a body it
    // does not send.
    if (m_status == 204 || m_status == 304) {
        m_state = State::Complete;
        return;
    }
    const QByteArray coding = header("transfer-encoding");
    const QByteArray length = header("content-length");
    if (!coding.isEmpty()) {
        // Chunks win over a length given beside them; such an answer leaves the connection in doubt.
        const bool chunked = tokens(coding).last() == "chunked";
        if (!chunked || !length.isEmpty())
            m_persistent = false;
        // In "gzip, chunked" the last coding is chunked, so chunks delimit the body; with another
        // one last, only the close can.
        m_state = chunked ? State::ChunkSize : State::UntilClose;
        return;
    }
    if (length.isEmpty()) {
        m_persistent = false;
        m_state = State::UntilClose;
        return;
    }
    // Repeated lengths must agree.
    qint64 value = -1;
    for (const QByteArray& item : tokens(length)) {
        // Eighteen digits fit in a qint64, so the conversion can't overflow. "5, 5" gives 5, while
        // "5, 6" fails.
        const bool digits = !item.isEmpty() && item.size() <= 18
                         && std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 itemValue = digits ? item.toLongLong() : -1;
        if (itemValue < 0 || (value >= 0 && itemValue != value)) {
            fail(Failure::Malformed, QStringLiteral("Content-Length inválido"));
            return;
        }
        value = itemValue;
    }
    if (value > m_maximumBodyBytes) {
        fail(Failure::TooLarge, QStringLiteral("corpo maior que %1 bytes").arg(m_maximumBodyBytes));
        return;
    }
    m_remaining = value;
    m_state = value == 0 ? State::Complete : State::FixedBody;
}

void HttpReplyReader::readChunkSize(QByteArrayView line)
{
    qint64 size = 0;
    qsizetype digits = 0;
    for (; digits < line.size() && hexValue(line[digits]) >= 0; ++digits) {
        // At most 2^59 - 1 may be multiplied, so size * 16 + 15 just reaches the qint64 maximum.
        // "1A" becomes 1, then 1 * 16 + 10 = 26.
        if (size > (std::numeric_limits<qint64>::max() >> 4)) {
            fail(Failure::Malformed, QStringLiteral("tamanho de bloco inválido"));
            return;
        }
        size = size * 16 + hexValue(line[digits]);
    }
    const QByteArrayView extensions = trimmed(line.sliced(digits));
    if (digits == 0 || (!extensions.isEmpty() && extensions.front() != ';') || !isFieldText(extensions)) {
        fail(Failure::Malformed, QStringLiteral("tamanho de bloco inválido"));
        return;
    }
    // The last chunk has no data and no line break of its own; trailers up to an empty line
    // follow.
    if (size == 0) {
        m_state = State::Trailers;
        return;
    }
    // Subtracting can't overflow, since the body held stays within the maximum; adding size to it
    // could.
    if (size > m_maximumBodyBytes - m_body.size()) {
        fail(Failure::TooLarge, QStringLiteral("corpo maior que %1 bytes").arg(m_maximumBodyBytes));
        return;
    }
    m_remaining = size;
    m_state = State::ChunkData;
}

} // namespace net
