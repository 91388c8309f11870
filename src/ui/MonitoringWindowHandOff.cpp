/*
 * Runs monitoring commands through a window created for each call. The public methods supply a
 * function that sets the window's input fields and triggers its click handlers, and inBatchWindow
 * wraps it in the showing, hiding and modal display.
 */
#include "ui/MonitoringWindowHandOff.h"

#include "ui/U_IntegracaoMonitoramentoViagens.h"

MonitoringWindowHandOff::MonitoringWindowHandOff(db::Session& session, QWidget* owner)
    : m_session(session), m_owner(owner)
{
}

bool MonitoringWindowHandOff::inBatchWindow(qint64 company, const Runs& runs)
{
    TF_IntegracaoMonitoramentoViagens window(m_session, m_owner);
    window.vCodigoEmpresa = company;
    window.hidePanels();
    window.show();
    const bool completed = runs(window);
    // The window has to be hidden first, because Qt ignores a change of modality while a window is
    // visible.
    window.hide();
    if (m_showModal)
        m_showModal(window);
    else
        window.exec();
    return completed;
}

// A failed order does not stop the later ones, but makes the result false: true, false, true gives
// false after three sends. An empty list returns true and still shows the window.
bool MonitoringWindowHandOff::enviaPedidos(qint64 company, const QList<double>& orders)
{
    return inBatchWindow(company, [&](TF_IntegracaoMonitoramentoViagens& window) {
        bool completed = true;
        for (const double order : orders) {
            window.vSequencialPedido = qint64(order);
            window.B_EnviaPedidosClick();
            // The result is read after each click, before the next order replaces it.
            completed = window.lastResult().completed && completed;
        }
        return completed;
    });
}

bool MonitoringWindowHandOff::enviaCarga(qint64 company, const QList<qint64>& vehicles)
{
    return inBatchWindow(company, [&](TF_IntegracaoMonitoramentoViagens& window) {
        bool completed = true;
        for (const qint64 vehicle : vehicles) {
            window.vCodigoEquipamento = vehicle;
            window.B_EnviaCargaClick();
            completed = window.lastResult().completed && completed;
        }
        return completed;
    });
}

bool MonitoringWindowHandOff::processaRetorno(qint64 company)
{
    return inBatchWindow(company, [](TF_IntegracaoMonitoramentoViagens& window) {
        window.B_ProcessaRetornoClick();
        return window.lastResult().completed;
    });
}
