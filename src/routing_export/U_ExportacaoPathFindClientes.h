#pragma once

#include "routing_export/RemittanceFiles.h"

#include <QString>

namespace db {
class Dataset;
class Query;
}

// PathFind customer file REMESSA_CLIENTE: one 237-character record per row of the customer statement.
// Binds CODIGO_EMPRESA and reopens the dataset itself. Returns the file's full path; on a failure it
// shows its own message and returns an empty text.
QString ExportarClientesPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& clientes);

// Customer records of the rows of a customer statement; the coordinates keep their text unless
// commaCoordinates asks for every '.' to become ','.
class RegistroClienteRemessa {
public:
    explicit RegistroClienteRemessa(const db::Dataset& clientes, bool commaCoordinates = false);
    QString operator()(int row) const;

private:
    QString text(int row, int column) const;
    QString normalized(int row, int column, int width) const;
    QString coordinate(int row, int column) const;

    const db::Dataset& m_rows;
    bool m_commaCoordinates;
    int m_codigo, m_razaoSocial, m_endereco, m_municipio, m_bairro, m_estado, m_cep, m_canal, m_situacao,
        m_latitude, m_longitude, m_horaInicial, m_horaFinal, m_cnpj;
};
