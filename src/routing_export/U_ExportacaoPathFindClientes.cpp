/*
 * Turns customer rows into fixed-width records and writes them to a REMESSA_CLIENTE file. The
 * record builder looks up its column positions once, in the constructor, and then formats one row
 * per call. The export reopens the query for the company, passes the builder to writeRecordLines
 * and closes the query again. Both the work and the cleanup after a failure are handed to
 * writeRemittance as lambdas.
 */
#include "routing_export/U_ExportacaoPathFindClientes.h"

#include "db/Query.h"

// The dataset is kept by reference and must outlive this object. The positions found here hold
// only for the statement open at this moment.
RegistroClienteRemessa::RegistroClienteRemessa(const db::Dataset& clientes, bool commaCoordinates)
    : m_rows(clientes),
      m_commaCoordinates(commaCoordinates),
      m_codigo(clientes.requireColumn(QStringLiteral("CODIGO_CLIENTE"))),
      m_razaoSocial(clientes.requireColumn(QStringLiteral("RAZAO_SOCIAL"))),
      m_endereco(clientes.requireColumn(QStringLiteral("ENDERECO"))),
      m_municipio(clientes.requireColumn(QStringLiteral("MUNICIPIO"))),
      m_bairro(clientes.requireColumn(QStringLiteral("BAIRRO"))),
      m_estado(clientes.requireColumn(QStringLiteral("ESTADO"))),
      m_cep(clientes.requireColumn(QStringLiteral("CEP"))),
      m_canal(clientes.requireColumn(QStringLiteral("CANAL"))),
      m_situacao(clientes.requireColumn(QStringLiteral("SITUACAO"))),
      m_latitude(clientes.requireColumn(QStringLiteral("LATITUDE"))),
      m_longitude(clientes.requireColumn(QStringLiteral("LONGITUDE"))),
      m_horaInicial(clientes.requireColumn(QStringLiteral("HORA_INICIAL"))),
      m_horaFinal(clientes.requireColumn(QStringLiteral("HORA_FINAL"))),
      m_cnpj(clientes.requireColumn(QStringLiteral("CNPJ")))
{
}

QString RegistroClienteRemessa::text(int row, int column) const { return textoCampo(m_rows.value(row, column)); }

QString RegistroClienteRemessa::normalized(int row, int column, int width) const
{
    return FormatarCampo(NormalizarTexto(text(row, column), true), 'A', width);
}

// With commaCoordinates, -12.345 becomes -12,345. The swap keeps the length, so the field width of
// 10 is not affected by it.
QString RegistroClienteRemessa::coordinate(int row, int column) const
{
    QString value = text(row, column);
    if (m_commaCoordinates)
        value.replace(u'.', u',');
    return FormatarCampo(value, 'A', 10);
}

QString RegistroClienteRemessa::operator()(int row) const
{
    QString record = QStringLiteral("10");
    // The two-character prefix and the field widths below add up to 237. A changed width moves
    // every field after it and alters this sum.
    record.reserve(237);
    record += normalized(row, m_codigo, 15);
    record += normalized(row, m_razaoSocial, 30);
    record += normalized(row, m_endereco, 50);
    record += normalized(row, m_municipio, 30);
    record += normalized(row, m_bairro, 30);
    record += normalized(row, m_estado, 20);
    record += FormatarCampo(text(row, m_cep), 'A', 10);
    record += FormatarCampo(text(row, m_canal), 'A', 5);
    record += FormatarCampo(text(row, m_situacao), 'A', 1);
    record += coordinate(row, m_latitude);
    // An empty one-character field follows each coordinate and keeps the later fields in position.
    record += FormatarCampo(QString(), 'A', 1);
    record += coordinate(row, m_longitude);
    record += FormatarCampo(QString(), 'A', 1);
    record += FormatarCampo(text(row, m_horaInicial), 'A', 4);
    record += FormatarCampo(text(row, m_horaFinal), 'A', 4);
    record += FormatarCampo(text(row, m_cnpj), 'A', 14);
    return record;
}

QString ExportarClientesPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& clientes)
{
    return writeRemittance(
        context, QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "),
        [&]() {
            // Must come before the row count is read and the record builder is made, as both work
            // on the opened result.
            reopenWithCompany(clientes, company);
            const QString path = writeRecordLines(context, folder, QStringLiteral("REMESSA_CLIENTE"), clientes.rowCount(),
                                                  RegistroClienteRemessa(clientes));
            clientes.close();
            return path;
        },
        [&]() { clientes.close(); });
}
