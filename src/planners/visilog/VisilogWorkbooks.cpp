/*
 * Builds both workbooks from column tables that tie a title and a width to a record field. One
 * shared template walks the table for each record and picks the cell kind from the field's type,
 * so the tables alone decide what a sheet holds. The title lists come from the same tables and
 * therefore match the sheet's first row.
 */
#include "planners/visilog/VisilogWorkbooks.h"

#include <QDateTime>
#include <variant>

namespace visilog_workbooks {

const QString SheetPedidos = QStringLiteral("Pedidos_xls");
const QString SheetClientes = QStringLiteral("Clientes_xls");
const QString FormatoData = QStringLiteral("dd/mm/yyyy");

namespace {

// One column: its title, its width in characters and the record field it shows.
template <class Record>
struct Column {
    // Read as UTF-8 when it is written or listed.
    const char* title;
    double width;
    // A pointer to a member, not a value: one table serves all records. A field of a type outside
    // these three does not compile until the variant and writeCell know it.
    std::variant<QString Record::*, double Record::*, QDateTime Record::*> field;
};

// Writes one field of one record; row and column count from 0.
template <class Record>
void writeCell(platform::Worksheet& sheet, int row, int column, const Record& record, const Column<Record>& source)
{
    // get_if gives null unless the variant holds that kind of pointer. In the double dereference
    // the inner star fetches the member pointer and the outer ".*" applies it to the record.
    if (const auto text = std::get_if<QString Record::*>(&source.field))
        sheet.setText(row, column, record.**text);
    else if (const auto number = std::get_if<double Record::*>(&source.field))
        sheet.setNumber(row, column, record.**number);
    else // an order without delivery date leaves its cell empty
        sheet.setDateTime(row, column, record.*std::get<QDateTime Record::*>(source.field), FormatoData);
}

// Record is the only thing that differs between the two workbooks, so a change here affects both.
template <class Record>
platform::Workbook build(const QString& sheetName, const std::vector<Column<Record>>& columns,
                         const QList<Record>& records, const RowWritten& rowWritten)
{
    platform::Workbook workbook;
    platform::Worksheet& sheet = workbook.addSheet(sheetName);
    // The title row comes with the first record: an empty list leaves the sheet empty.
    if (!records.isEmpty())
        for (int column = 0; column < int(columns.size()); ++column) {
            sheet.setText(0, column, QString::fromUtf8(columns[size_t(column)].title));
            sheet.setColumnWidth(column, columns[size_t(column)].width);
        }
    for (int index = 0; index < records.size(); ++index) {
        // Row 0 belongs to the titles, so record 0 goes to row 1 and record 9 to row 10.
        for (int column = 0; column < int(columns.size()); ++column)
            writeCell(sheet, index + 1, column, records.at(index), columns[size_t(column)]);
        // The callback may be left out, and calling an empty std::function would throw. The index
        // plus one is both the row just filled and the number of records written.
        if (rowWritten)
            rowWritten(index + 1);
    }
    return workbook;
}

// Works without any records, so the titles can be had even where the sheet itself would stay
// empty.
template <class Record>
QStringList titles(const std::vector<Column<Record>>& columns)
{
    QStringList list;
    for (const Column<Record>& column : columns)
        list.append(QString::fromUtf8(column.title));
    return list;
}

using P = TPedidoRastreador;
// The place in this table is the column in the sheet: "Peso" is the sixth entry and lands in
// column index 5. Inserting an entry shifts all later columns. Each width is the title's length
// plus 3, as in "Documento" with 9 letters and width 12.
const std::vector<Column<P>>& colunasPedidos()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Column<P>> columns{
        {"Documento", 12, &P::FDocumento},
        {"CNPJ Cliente", 15, &P::FCNPJCliente},
        {"Nome", 7, &P::FNome},
        {"Dt. Registro", 15, &P::FDTRegistro},
        {"Dt Prevista de Operacao", 26, &P::FDTPrevistaOperacao},
        {"Peso", 7, &P::FPeso},
        {"Volume", 9, &P::FVolume},
        {"Valor", 8, &P::FValor},
        {"Tempo Servico", 16, &P::FTempoServico},
        {"Inicio Janela", 16, &P::FInicioJanela},
        {"Fim Janela", 13, &P::FFimJanela},
        {"Endereco", 11, &P::FEndereco},
        {"Numero", 9, &P::FNumero},
        {"Bairro", 9, &P::FBairro},
        {"Cidade", 9, &P::FCidade},
        {"Estado (UF)", 14, &P::FEstadoUF},
        {"CEP", 6, &P::FCEP},
        {"Complemento", 14, &P::FComplemento},
        {"Referencia", 13, &P::FReferencia},
        {"Longitude", 12, &P::FLongitude},
        {"Latitude", 11, &P::FLatitude},
        {"Obs.", 7, &P::FObs},
        {"Tipo Trans (D,I)", 19, &P::FTipoTrans},
        {"Tipo Operacao", 16, &P::FTipoOperacao},
    };
    return columns;
}

using C = TClienteRastreador;
// Follows the same rules as the order table but not its sequence: latitude stands before longitude
// here and after it there, so entries cannot be copied across in blocks. The titles ending in
// "Transp" are bound to their own fields, apart from the customer's address columns.
const std::vector<Column<C>>& colunasClientes()
{
    static const std::vector<Column<C>> columns{
        {"ID_Entrada", 13, &C::FIDEntrada},
        {"CNPJ", 7, &C::FCNPJ},
        {"Nome", 7, &C::FNome},
        {"Endereco", 11, &C::FEndereco},
        {"Numero", 9, &C::FNumero},
        {"Referencia", 13, &C::FReferencia},
        {"Bairro", 9, &C::FBairro},
        {"Cidade", 9, &C::FCidade},
        {"Estado (UF)", 14, &C::FEstadoUF},
        {"CEP", 6, &C::FCEP},
        {"Interface", 12, &C::FInterface},
        {"Complemento", 14, &C::FComplemento},
        {"Latitude", 11, &C::FLatitude},
        {"Longitude", 12, &C::FLongitude},
        {"Tipo Transp (D,I)", 20, &C::FTipoTransp},
        {"Dt. Registro", 15, &C::FDTRegistro},
        {"Inicio Janela", 16, &C::FInicioJanela},
        {"Fim Janela", 13, &C::FFimJanela},
        {"Tempo Servico", 16, &C::FTempoServico},
        {"Cod. Setor", 13, &C::FCodSetor},
        {"Descr. Setor", 15, &C::FDescSetor},
        {"Cod. SubSetor", 16, &C::FCodSubSetor},
        {"Descr. SubSetor", 18, &C::FDescSubSetor},
        {"Cod Regiao", 13, &C::FCodRegiao},
        {"Descr. Regiao", 16, &C::FDescRegiao},
        {"Obs.", 7, &C::FObs},
        {"Endere. Transp", 17, &C::FEndereTransp},
        {"Num. Transp", 14, &C::FNumTransp},
        {"CEP Transp", 13, &C::FCepTransp},
        {"Bairro Transp", 16, &C::FBairroTransp},
        {"Cidade Transp", 16, &C::FCidadeTransp},
        {"Estado (UF) Transp", 21, &C::FEstadoUFTransp},
        {"Complemento Transp", 21, &C::FComplemTransp},
        {"Nome Transp", 14, &C::FNomeTransp},
        {"Latitude Transp", 18, &C::FLatitudeTransp},
        {"Longitude Transp", 19, &C::FLongitudeTransp},
    };
    return columns;
}

} // namespace

platform::Workbook pedidos(const QList<TPedidoRastreador>& records, const RowWritten& rowWritten)
{
    // The record type selects the template, so a table of the other record would not compile here.
    return build(SheetPedidos, colunasPedidos(), records, rowWritten);
}

platform::Workbook clientes(const QList<TClienteRastreador>& records, const RowWritten& rowWritten)
{
    return build(SheetClientes, colunasClientes(), records, rowWritten);
}

QStringList titulosPedidos() { return titles(colunasPedidos()); }
QStringList titulosClientes() { return titles(colunasClientes()); }

} // namespace visilog_workbooks
