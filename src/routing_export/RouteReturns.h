#pragma once

class RoutingContext;

// "&Processar Retorno" and the commands of the "Roteirizados" page.
class RouteReturns {
public:
    explicit RouteReturns(RoutingContext& console) : m_console(console) {}

    void B_ProcessarRetornoClick();
    void VisualizarDetalhes();
    void ExcluirRota();
    void VisualizarArquivoRetorno();
    // Whether the current register row has a stored file (enables "Visualizar Arquivo de Retorno").
    bool hasStoredFile();
    // Reopens the return register list for the selected company and period.
    void reopenList();

private:
    RoutingContext& m_console;
};
