/*
 * Judges registration answers mostly by plain text searches, which pull out the status and the
 * infCad blocks; an XML reader only confirms that the whole is well formed. decides combines these
 * tests, leaving the full parse for last, and nothing is kept between calls.
 */
#include "customer_checks/SefazAnswer.h"

#include "customer_checks/HtmlEntities.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

// Only a tag without attributes matches: "<cStat>111</cStat>" gives "111". A missing element and
// an empty one both give an empty string.
QString SefazAnswer::valueTag(const QString& tag, const QString& xml)
{
    const QString opening = u'<' + tag + u'>';
    const QString closing = QStringLiteral("</") + tag + u'>';
    const qsizetype open = xml.indexOf(opening);
    const qsizetype close = xml.indexOf(closing);
    if (open < 0 || close < 0)
        return {};
    const qsizetype start = open + opening.size();
    return close > start ? xml.mid(start, close - start) : QString();
}

bool SefazAnswer::hasStatus(const QString& answer)
{
    return contains(QStringLiteral("<cStat>"), answer) && contains(QStringLiteral("</cStat>"), answer);
}

bool SefazAnswer::decides(const QString& answer)
{
    if (answer.contains(QStringLiteral("EXCEPTION"), Qt::CaseInsensitive) || answer.contains(QStringLiteral("<html"), Qt::CaseInsensitive))
        return false;
    const QString status = valueTag(QStringLiteral("cStat"), answer).trimmed();
    if (status != QLatin1String("111") && status != QLatin1String("112"))
        return false;
    // A deciding status is not enough; at least one complete infCad block must come with it.
    return !infCadBlocks(answer).isEmpty() && malformation(answer).isEmpty();
}

QString SefazAnswer::malformation(const QString& answer)
{
    static const QRegularExpression entity(QStringLiteral("&([A-Za-z][A-Za-z0-9]*);"));
    QString checked = answer;
    // HTML names are not declared in the answer; the reader would stop at them. A name this module does
    // not know is still the manager's text, not a broken answer.
    qsizetype from = 0;
    QRegularExpressionMatch match;
    while ((match = entity.match(checked, from)).hasMatch()) {
        const QString name = match.captured(1);
        if (!isXmlEntity(name)) {
            // A numeric reference needs no declaration, so it can stand in for an HTML name. Only
            // the working copy changes.
            checked.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("&#160;"));
            // The replacement is six characters long, so the search resumes just after it.
            from = match.capturedStart() + 6;
        } else {
            from = match.capturedEnd();
        }
    }
    QXmlStreamReader reader(checked);
    // Errors show up only as the reader advances, so it runs until the end or the first error.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return reader.errorString();
    return {};
}

QStringList SefazAnswer::infCadBlocks(const QString& answer)
{
    static const QString opening = QStringLiteral("<infCad>");
    static const QString closing = QStringLiteral("</infCad>");
    QStringList blocks;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = answer.indexOf(opening, from);
        if (open < 0)
            break;
        const qsizetype close = answer.indexOf(closing, open);
        if (close < 0)
            break;
        blocks << answer.mid(open, close + closing.size() - open);
        // Resuming after the closing tag keeps blocks from overlapping; a last block left unclosed
        // is not returned.
        from = close + closing.size();
    }
    return blocks;
}
