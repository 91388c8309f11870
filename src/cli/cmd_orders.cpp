/*
 * Prints the orders of a company and period as tab-separated text, with one header line taken from
 * the query's column names. The chosen tab selects the statement and is also passed along when the
 * list is opened, so the two must stay in step. Each cell is turned into text that cannot break
 * the row, which keeps the output fit for a spreadsheet or a script.
 */
#include "cli/CliCommand.h"
#include "db/Query.h"

#include <QLocale>
#include <QStringList>

namespace {

// One cell as plain text: '.' decimals without grouping, dates day first, nothing for null, and no
// tab or line break that would split the row.
QString plainText(const db::Value& value)
{
    switch (value.kind()) {
    case db::Value::Kind::Null:
        return {};
    case db::Value::Kind::Number:
        // Uses the fewest digits that read back as the same number, so 1234.5 stays "1234.5" and
        // 10 has no decimals.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case db::Value::Kind::DateTime: {
        const QDateTime moment = value.toDateTime();
        // A time of exactly midnight is taken to mean a plain date, so the time part is left out.
        return moment.toString(moment.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                             : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default: {
        QString text = value.toString();
        // Each character is replaced by one blank, so a carriage return with line feed becomes
        // two.
        for (QChar& c : text)
            if (c == u'\t' || c == u'\n' || c == u'\r')
                c = u' ';
        return text;
    }
    }
}

int listOrders(cli::Context& context)
{
    const qint64 company = context.listedCompany();
    const QDate from = context.date(QStringLiteral("from"));
    const QDate to = context.date(QStringLiteral("to"));
    const OrderTab tab = cli::tabOf(context, true);

    db::Query orders(context.session, orderListStatement(tab));
    openOrderList(orders, {company, from, to, tab, std::nullopt});

    context.out << orders.columnNames().join(u'\t') << '\n';
    QStringList cells;
    for (int row = 0; row < orders.rowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < orders.columnCount(); ++column)
            cells << plainText(orders.value(row, column));
        context.out << cells.join(u'\t') << '\n';
    }
    context.out.flush();
    return 0;
}

const cli::Registrar registrar(
    QStringLiteral("orders"),
    QStringLiteral("orders --company N --from DD/MM/AAAA --to DD/MM/AAAA [--tab pendentes|inconsistentes|enviados]"),
    {QStringLiteral("company"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("tab")}, listOrders);

} // namespace
