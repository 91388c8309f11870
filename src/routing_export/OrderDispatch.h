#pragma once

#include <QStringList>

class RoutingContext;
class CustomerCheck;

// "&Gerar" of the routing console: sends the selected orders to the planner of the company's layout.
class OrderDispatch {
public:
    OrderDispatch(RoutingContext& console, CustomerCheck& check) : m_console(console), m_check(check) {}

    void B_GerarClick();
    void GerarRemessaPendentes();
    void GerarRemessaEnviados();

    // Every file written by the last command (full paths), for the command line.
    const QStringList& writtenFiles() const { return m_writtenFiles; }

private:
    RoutingContext& m_console;
    CustomerCheck& m_check;
    QStringList m_writtenFiles;
};
