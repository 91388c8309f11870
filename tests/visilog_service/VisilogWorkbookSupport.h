/*
 * Writes the two kinds of .xls workbook that the tests feed to the order folder reader: orders,
 * and customers with their cities. Each function puts a title row on one sheet, adds a line per
 * entry and saves through XlsWriter. Only the columns the tests need are filled; the others keep
 * their title and stay empty.
 */
#pragma once

#include "formats/Workbook.h"
#include "formats/XlsWriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace visilog_test {

// The trailing arguments may be left out, so a braced list of four values gives an order without a
// planned day.
struct OrderRow {
    OrderRow(const QString& documento, const QString& cliente, const QString& cidade, double peso,
             const QDate& prevista = {}, std::optional<double> serialDay = std::nullopt)
        : documento(documento), cliente(cliente), cidade(cidade), peso(peso), prevista(prevista), serialDay(serialDay)
    {
    }

    QString documento;
    QString cliente;
    QString cidade;
    double peso = 0;
    QDate prevista;                   // invalid: empty cell
    std::optional<double> serialDay;  // instead of a date cell: a bare serial number
};

// An order workbook laid out as the module writes it for Visilog.
inline void writeOrderWorkbook(const QString& path, const QList<OrderRow>& rows)
{
    // The numbers used below are positions in this list: 4 is the planned date, 5 the weight, 14
    // the city and 15 the state. Inserting a title shifts them.
    static const QStringList titles = {
        "Documento", "CNPJ Cliente", "Nome", "Dt. Registro", "Dt Prevista de Operacao", "Peso", "Volume", "Valor",
        "Tempo Servico", "Inicio Janela", "Fim Janela", "Endereco", "Numero", "Bairro", "Cidade", "Estado (UF)", "CEP",
        "Complemento", "Referencia", "Longitude", "Latitude", "Obs.", "Tipo Trans (D,I)", "Tipo Operacao"};
    platform::Workbook book;
    platform::Worksheet& sheet = book.addSheet(QStringLiteral("Pedidos_xls"));
    for (int column = 0; column < titles.size(); ++column)
        sheet.setText(0, column, titles[column]);
    // Row 0 holds the titles, so entry r goes to sheet row r + 1.
    for (int r = 0; r < rows.size(); ++r) {
        const OrderRow& row = rows[r];
        sheet.setText(r + 1, 0, row.documento);
        sheet.setText(r + 1, 1, row.cliente);
        sheet.setText(r + 1, 2, QStringLiteral("CLIENTE ") + row.cliente);
        // The serial number wins over prevista when both are given.
        if (row.serialDay)
            sheet.setNumber(r + 1, 4, *row.serialDay);
        else
            sheet.setDate(r + 1, 4, row.prevista);
        sheet.setNumber(r + 1, 5, row.peso, QStringLiteral("0.000"));
        sheet.setText(r + 1, 14, row.cidade);
        sheet.setText(r + 1, 15, QStringLiteral("SP"));
    }
    platform::XlsWriter::save(book, path);
}

// A customer workbook: customer code -> city.
inline void writeCustomerWorkbook(const QString& path, const QList<QPair<QString, QString>>& cities)
{
    // Position 1 is the customer code and 7 the city, the two cells that differ from line to line.
    static const QStringList titles = {"ID_Entrada", "CNPJ", "Nome", "Endereco", "Numero", "Referencia", "Bairro", "Cidade"};
    platform::Workbook book;
    platform::Worksheet& sheet = book.addSheet(QStringLiteral("Clientes_xls"));
    for (int column = 0; column < titles.size(); ++column)
        sheet.setText(0, column, titles[column]);
    for (int r = 0; r < cities.size(); ++r) {
        sheet.setText(r + 1, 0, QStringLiteral("I"));
        sheet.setText(r + 1, 1, cities[r].first);
        sheet.setText(r + 1, 7, cities[r].second);
    }
    platform::XlsWriter::save(book, path);
}

} // namespace visilog_test
