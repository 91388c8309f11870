/*
 * Lists the imported returns of a company and period as tab-separated rows, or hands over to the
 * picture command when one of its options is present. The header is fixed text, so its order must
 * match the order in which the cells are written. An empty period prints the header alone and
 * still exits with 0.
 */
#include "cli/CliCommand.h"
#include "cli/RoutedPicture.h"
#include "db/Query.h"

namespace {

// Dates keep their time even at midnight, and other values are reduced to a single line so that
// they stay within their row.
QString cell(const db::Value& value)
{
    if (value.kind() == db::Value::Kind::DateTime)
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return cli::singleLine(value.toString());
}

int routed(cli::Context& context)
{
    // Decided before --company is read, because the picture finds the company from the return
    // itself.
    if (context.options.contains(QStringLiteral("return")) || context.options.contains(QStringLiteral("picture")))
        return cli::routedPicture(context);
    const qint64 company = context.listedCompany();
    const QDate from = context.date(QStringLiteral("from"));
    const QDate to = context.date(QStringLiteral("to"));

    db::Query list(context.session, returnListStatement());
    openReturnList(list, {company, from, to});
    context.out << "Código\tEmpresa\tData Importação\tSituação\tNome Arquivo\tTamanho Arquivo\tInconsistências" << Qt::endl;
    for (int row = 0; row < list.rowCount(); ++row) {
        // Fetched once for the size column, which shows the stored content's length in bytes. A
        // null leaves the cell blank, while empty content that is not null would show 0.
        const db::Value arquivo = list.value(row, QStringLiteral("ARQUIVO"));
        context.out << cell(list.value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"))) << '\t'
                    << cell(list.value(row, QStringLiteral("CODIGO_EMPRESA"))) << '\t'
                    << cell(list.value(row, QStringLiteral("DATA_IMPORTACAO"))) << '\t'
                    << cell(list.value(row, QStringLiteral("SITUACAODESC"))) << '\t'
                    << cell(list.value(row, QStringLiteral("NOME_ARQUIVO"))) << '\t'
                    << (arquivo.isNull() ? QString() : QString::number(arquivo.toByteArray().size())) << '\t'
                    << cell(list.value(row, QStringLiteral("INCONSISTENCIAS"))) << Qt::endl;
    }
    return 0;
}

const cli::Registrar registrar(QStringLiteral("routed"),
                               QStringLiteral("routed --company N --from DD/MM/AAAA --to DD/MM/AAAA | routed --return ID --picture ARQUIVO.png [--romaneio M]"),
                               {QStringLiteral("company"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("return"),
                                QStringLiteral("picture"), QStringLiteral("romaneio")},
                               routed);

} // namespace
