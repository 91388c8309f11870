#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Dataset;
}

// What every order record hands to the order-integration register.
struct RegistroIntegracaoPedido {
    QString numeroPedido;
    QString situacaoPedido;
    QString situacaoIntegracao;
};

// Order of the generic planner and of PathFind, copied from a selected grid row: the texts of its
// columns, which the planner's record layout aligns and fits.
class TPedidoRoteirizador {
public:
    static TPedidoRoteirizador fromRow(const db::Dataset& rows, int row);
    RegistroIntegracaoPedido integracao() const { return {FNumeroPedido, FSituacaoPedido, FSituacaoIntegracao}; }

    QString FIdCliente;
    QString FNumeroPedido;
    QString FPedidoInativo;
    QString FPeso;   // nine integer digits, ',' and six decimals
    QString FVolume; // the same
    QString FSituacaoPedido;
    QString FSituacaoIntegracao;
};

// Customer of the generic planner, one per customer code.
class TClienteRoteirizador {
public:
    static TClienteRoteirizador fromRow(const db::Dataset& rows, int row);

    QString FId;
    QString FNome;
    QString FEndereco;
    QString FCidade;
    QString FEstado; // the state's name
    QString FCep;
    QString FTelefone;
    QString FFax;
};

// Order of the Roadnet layout; only the number and the two statuses reach the register.
class TPedidoRoadnet {
public:
    static TPedidoRoadnet fromRow(const db::Dataset& rows, int row);
    RegistroIntegracaoPedido integracao() const { return {FNumeroPedido, FSituacaoPedido, FSituacaoIntegracao}; }

    QString FNumeroPedido;        // R15
    QString FCodigoCliente;       // R15
    QString FCodigoRepresentante; // L1
    QString FNomeRepresentante;   // L1
    QString FPeso;                // 0,000
    QString FQuantidade;          // 0,00
    QString FValor;               // 0,00
    QString FDataEntrega;
    QString FSituacaoPedido;
    QString FSituacaoIntegracao;
};

// Order row of the Visilog order workbook.
class TPedidoRastreador {
public:
    // On "Enviados" the grid's number column is empty.
    static TPedidoRastreador fromRow(const db::Dataset& rows, int row, bool enviados);
    RegistroIntegracaoPedido integracao() const { return {FDocumento, FSituacaoPedido, FSituacaoIntegracao}; }

    QString FDocumento;
    QString FCNPJCliente;
    QString FNome;
    QString FDTRegistro;
    QDateTime FDTPrevistaOperacao; // invalid when the order has no delivery date
    double FPeso = 0;
    double FVolume = 0;
    double FValor = 0;
    double FTempoServico = 0;
    double FInicioJanela = 0;
    double FFimJanela = 0;
    QString FEndereco;
    QString FNumero;
    QString FBairro;
    QString FCidade;
    QString FEstadoUF;
    QString FCEP;
    QString FComplemento;
    QString FReferencia;
    double FLongitude = 0;
    double FLatitude = 0;
    QString FObs;
    QString FTipoTrans;
    QString FTipoOperacao;
    QString FSituacaoPedido;
    QString FSituacaoIntegracao;
};

// Customer row of the Visilog customer workbook; FCNPJ holds the customer code.
class TClienteRastreador {
public:
    static TClienteRastreador fromRow(const db::Dataset& rows, int row, bool enviados, const QString& idEntrada);

    QString FIDEntrada; // 'I' new at the planner, 'A' to be updated
    QString FCNPJ;
    QString FNome;
    QString FEndereco;
    QString FNumero;
    QString FReferencia;
    QString FBairro;
    QString FCidade;
    QString FEstadoUF;
    QString FCEP;
    QString FInterface;
    QString FComplemento;
    double FLatitude = 0;
    double FLongitude = 0;
    QString FTipoTransp;
    QString FDTRegistro;
    double FInicioJanela = 0;
    double FFimJanela = 0;
    double FTempoServico = 0;
    QString FCodSetor;
    QString FDescSetor;
    QString FCodSubSetor;
    QString FDescSubSetor;
    QString FCodRegiao;
    QString FDescRegiao;
    QString FObs;
    QString FEndereTransp;
    QString FNumTransp;
    QString FCepTransp;
    QString FBairroTransp;
    QString FCidadeTransp;
    QString FEstadoUFTransp;
    QString FComplemTransp;
    QString FNomeTransp;
    double FLatitudeTransp = 0;
    double FLongitudeTransp = 0;
    QString FSituacaoIntegracao;
};

// Nine integer digits, zero-filled, the regional decimal separator (',') and `decimals` decimals.
QString formatarQuantidadeRoteirizador(double value);
// The host's FormatFloat("0.000") and ("0.00") under Brazilian settings.
QString formatarDecimalBrasil(double value, int decimals);

// Integration data of a list of order records, in list order.
template <class Pedido>
QList<RegistroIntegracaoPedido> integracoes(const QList<Pedido>& pedidos)
{
    QList<RegistroIntegracaoPedido> result;
    result.reserve(pedidos.size());
    for (const Pedido& pedido : pedidos)
        result.append(pedido.integracao());
    return result;
}
