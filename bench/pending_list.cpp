// bench-pending-list: opens the "Pendentes" list of a company and period the way the routing window does
// (console start, company, period, refresh) into the grid's table model, then asks the model for the
// display text of every cell once, as a grid does for sorting and footers.
//
//   bench-pending-list --db CONNINFO --company N --from YYYY-MM-DD --to YYYY-MM-DD
//   bench-pending-list --print-sql NAME [--company N --from .. --to ..] [--orders A,B,C]
//
// --print-sql writes one statement of the module on one line, its binds written as literals, for psql
// to run as the floor of a benchmark. NAME: pendentes, pendentes-nomeados (the list of the named
// --orders, as a dispatch opens it), remessa-cliente, remessa-produto, remessa-pedido, remessa-itens.
#include "db/NamedParameters.h"
#include "db/Query.h"
#include "db/U_Datamodule_Library.h"
#include "ui/DatasetModel.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "planners/OrderStatements.h"
#include "planners/RemittanceStatements.h"
#include "ui/RoutingConsole.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// An empty printSql selects the benchmark run; otherwise it names the statement to print. A
// company of 0 and null dates mean that the option was not given, which parse accepts only for the
// remessa statements.
struct Arguments {
    QString conninfo;
    QString printSql;
    QString orders;
    qint64 company = 0;
    QDate from;
    QDate to;
};

// Exits with status 2, so a wrong command line can be told from a run that failed, for which main
// returns 1. Callers rely on it not returning: they use the checked value straight after the call.
[[noreturn]] void usage(const QString& problem)
{
    QTextStream err(stderr);
    err << "bench-pending-list: " << problem << "\n"
        << "uso: bench-pending-list [--db CONNINFO] --company N --from YYYY-MM-DD --to YYYY-MM-DD\n"
        << "     bench-pending-list --print-sql pendentes|pendentes-nomeados|remessa-cliente|remessa-produto|remessa-pedido|\n"
        << "                                    remessa-itens [--company N --from YYYY-MM-DD --to YYYY-MM-DD] [--orders A,B,C]\n";
    // std::exit does not destroy local objects, so the stream's buffer has to be written out here
    // or the message would be lost.
    err.flush();
    std::exit(2);
}

// Empty text is not a valid date either, so a required option that was left out ends in the same
// message as a malformed one. A day that does not exist, such as 2024-02-30, is refused too.
QDate dateOption(const QString& text, const QString& name)
{
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        usage(QStringLiteral("%1 precisa de uma data AAAA-MM-DD").arg(name));
    return day;
}

Arguments parse(const QStringList& arguments)
{
    QMap<QString, QString> options;
    // Arguments are read in pairs, name then value. A name without a value at the end of the line
    // is refused, and an option given twice keeps its last value.
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        if (!arguments[i].startsWith(QStringLiteral("--")) || i + 1 >= arguments.size())
            usage(QStringLiteral("argumento inesperado: %1").arg(arguments[i]));
        options[arguments[i].mid(2)] = arguments[i + 1];
    }
    Arguments parsed;
    parsed.conninfo = options.take(QStringLiteral("db"));
    parsed.printSql = options.take(QStringLiteral("print-sql"));
    // The prefix covers both pendentes and pendentes-nomeados, and the benchmark itself needs a
    // company and period as well.
    const bool needsPeriod = parsed.printSql.isEmpty() || parsed.printSql.startsWith(QLatin1String("pendentes"));
    parsed.orders = options.take(QStringLiteral("orders"));
    // The list is later put between braces as an array literal, so only digits with single commas
    // pass: "12,7" is accepted, while "12,", "12, 7" and an empty list are not.
    static const QRegularExpression orderList(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    if (parsed.printSql == QLatin1String("pendentes-nomeados") && !orderList.match(parsed.orders).hasMatch())
        usage(QStringLiteral("--orders precisa de números de pedido separados por vírgula"));
    // Starts as true because toLongLong is skipped when no company is given. That leaves 0, which
    // is refused only where a period is needed, while text that is not a number is refused for
    // every command.
    bool ok = true;
    const QString company = options.take(QStringLiteral("company"));
    parsed.company = company.isEmpty() ? 0 : company.toLongLong(&ok);
    if (!ok || (needsPeriod && parsed.company <= 0))
        usage(QStringLiteral("--company precisa do código de uma empresa"));
    const QString from = options.take(QStringLiteral("from"));
    const QString to = options.take(QStringLiteral("to"));
    // A date that is optional for this command is still checked when it is given.
    if (needsPeriod || !from.isEmpty())
        parsed.from = dateOption(from, QStringLiteral("--from"));
    if (needsPeriod || !to.isEmpty())
        parsed.to = dateOption(to, QStringLiteral("--to"));
    // Each take above removed a known option from the map, so what is left is unknown. A new
    // option must be taken before this test.
    if (!options.isEmpty())
        usage(QStringLiteral("opção desconhecida: --%1").arg(options.firstKey()));
    return parsed;
}

// Doubles the quotes inside the text, so D'Oeste becomes 'D''Oeste' and the literal ends where it
// should.
QString literal(const QString& text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

// The statement with its ":NAME" binds written as quoted literals; a quoted literal without a type takes
// its type from the context, as an untyped bind parameter does.
QString withLiterals(const QString& sql, const QMap<QString, QString>& binds)
{
    // The parser turns the named binds into $1, $2 and so on, and names[n - 1] is the name behind
    // $n.
    const db::NamedParameters parsed = db::NamedParameters::parse(sql);
    QString text = parsed.sql;
    for (qsizetype n = parsed.names.size(); n >= 1; --n) {
        const QString name = parsed.names[n - 1];
        // A bind without a value stops the command before anything is printed, so psql never
        // receives half a statement.
        if (!binds.contains(name))
            throw norva::Error(QStringLiteral("sem valor para :%1").arg(name));
        // The lookahead keeps $1 from matching the start of $12, which would leave a stray 2
        // behind the literal.
        text.replace(QRegularExpression(QStringLiteral("\\$%1(?![0-9])").arg(n)), literal(binds.value(name)));
    }
    // Line breaks become blanks below, and a line comment would then swallow the rest of the
    // statement. The test sees the text after substitution, so two hyphens inside a literal are
    // refused as well.
    if (text.contains(QStringLiteral("--")))
        throw norva::Error(QStringLiteral("o comando tem um comentário de linha e não cabe numa linha só"));
    return text.replace(u'\n', u' ');
}

// Sets up one map of binds for all the statements; withLiterals looks up only the names that the
// chosen statement uses, so the others do no harm.
int printSql(const Arguments& arguments)
{
    QMap<QString, QString> binds;
    binds[QStringLiteral("CODIGO_EMPRESA")] = QString::number(arguments.company);
    binds[QStringLiteral("DATA_INICIAL")] = arguments.from.toString(Qt::ISODate);
    binds[QStringLiteral("DATA_FINAL")] = arguments.to.toString(Qt::ISODate);
    // Written as a PostgreSQL array literal: the orders 17,42 become {17,42}, and no orders become
    // {}, the empty array.
    binds[QStringLiteral("PEDIDOS")] = u'{' + arguments.orders + u'}';
    const QMap<QString, QString> statements = {
        {QStringLiteral("pendentes"), OrderStatements::pendentes()},
        {QStringLiteral("pendentes-nomeados"), OrderStatements::pendentesNomeados()},
        {QStringLiteral("remessa-cliente"), RemittanceStatements::qryRemessaCliente()},
        {QStringLiteral("remessa-produto"), RemittanceStatements::qryRemessaProduto()},
        {QStringLiteral("remessa-pedido"), RemittanceStatements::qryRemessaPedido()},
        {QStringLiteral("remessa-itens"), RemittanceStatements::qryRemessaItensPedidos()},
    };
    // The name can only be checked here, against the map, but a wrong one exits with 2 like any
    // other bad argument.
    if (!statements.contains(arguments.printSql))
        usage(QStringLiteral("comando desconhecido: %1").arg(arguments.printSql));
    QTextStream out(stdout);
    out << withLiterals(statements.value(arguments.printSql), binds) << "\n";
    return 0;
}

// The "Pendentes" grid: visible columns as the window shows them; every other field joins hidden.
QList<platform::GridColumn> pendingGrid()
{
    using platform::GridColumn;
    return {
        GridColumn::check(QStringLiteral("SELECIONADO")),
        GridColumn(QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")),
        GridColumn(QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneio")),
        GridColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")),
        GridColumn(QStringLiteral("NOME_FANTAZIA"), QStringLiteral("Nome Fantasia")),
        GridColumn(QStringLiteral("BAIRRO"), QStringLiteral("Bairro")),
        GridColumn(QStringLiteral("CIDADE"), QStringLiteral("Cidade")),
        GridColumn(QStringLiteral("REPRESENTANTE"), QStringLiteral("Vendedor")),
        GridColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão")),
        GridColumn(QStringLiteral("DATA_ENTREGA"), QStringLiteral("Entrega")),
        GridColumn(QStringLiteral("TOTAL_PESO"), QStringLiteral("Peso"), true, QStringLiteral("##,##0.00")),
        GridColumn(QStringLiteral("TOTAL_QTDE"), QStringLiteral("Volumes"), true, QStringLiteral("##,##0")),
        GridColumn(QStringLiteral("NOME"), QStringLiteral("Região Venda")),
    };
}

// On Linux ru_maxrss is in kilobytes. It is the peak of the whole process so far, so it includes
// the start of the console and not just the list.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One clock runs through the three phases, and its readings are taken between them, so each phase
// is the difference of two readings.
int openPendingList(const Arguments& arguments)
{
    QTextStream err(stderr);
    QElapsedTimer clock;
    clock.start();

    TDataModule_Library dataModule;
    // The module reaches its data module through this global pointer, so it is set before the
    // console is built, and it is cleared at the end because it points at a local object.
    setDataModule_Library(&dataModule);
    dataModule.Database1.setConninfo(arguments.conninfo);
    platform::Progress progress;

    RoutingConsole console(dataModule.Database1, progress);
    console.initialise();
    // Company, period and page are chosen before the refresh, so the one refresh below opens the
    // list with all of them in place.
    console.setCompany(qint64(arguments.company));
    console.setPeriod(arguments.from, arguments.to);
    console.setActivePage(RoutingConsole::Page::Pendentes);
    const qint64 started = clock.elapsed();

    // The model is attached before the refresh, so whatever it does when the dataset opens is
    // counted in the opening time.
    platform::DatasetModel model(console.Q_Pedidos(), pendingGrid());
    model.setIncludeRemainingFields(true);
    console.refresh();
    const qint64 opened = clock.elapsed();

    // The total makes use of every text and is printed, so two runs over the same data can be
    // checked to have shown the same content. It counts UTF-16 units, not bytes.
    qint64 characters = 0;
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            characters += model.data(model.index(row, column), Qt::DisplayRole).toString().size();
    const qint64 shown = clock.elapsed();

    // With readings of 40, 340 and 400 this prints inicio_ms 40, abertura_ms 300, textos_ms 60 and
    // total_ms 400; the first three always add up to the total.
    err << "linhas " << rows << " colunas " << columns << " caracteres " << characters << "\n"
        << "inicio_ms " << started << " abertura_ms " << (opened - started) << " textos_ms " << (shown - opened)
        << " total_ms " << shown << " pico_kb " << peakResidentKilobytes() << "\n";
    err.flush();

    dataModule.Database1.close();
    setDataModule_Library(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Parsing stays outside the try block because its errors end the process through usage instead
    // of being thrown. mid(1) drops the program's name, so the option names fall on even
    // positions.
    const Arguments arguments = parse(application.arguments().mid(1));
    try {
        return arguments.printSql.isEmpty() ? openPendingList(arguments) : printSql(arguments);
    } catch (const std::exception& error) {
        QTextStream err(stderr);
        err << "bench-pending-list: " << norva::messageOf(error) << "\n";
        return 1;
    }
}
