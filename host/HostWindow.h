#pragma once

#include <QMainWindow>

struct pg_conn;

// The demo ERP host: owns the database connection, hands it to the module and opens its window.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow();
    ~HostWindow() override;

    // Connects, writes the hand-over rows, loads the module and synchronises it.
    bool start();

private:
    bool connectDatabase();
    bool writeHandOverRows();
    bool loadModule();
    void synchronise();
    void openRouting(bool modal);
    void fail(const QString& message);

    pg_conn* m_connection = nullptr;
    void* m_library = nullptr;
    using DBSyncFunction = void (*)(void*, void*, void*);
    using OpenFunction = void (*)(void*, unsigned char);
    using ExitFunction = void (*)();
    DBSyncFunction m_dbSync = nullptr;
    OpenFunction m_open = nullptr;
    ExitFunction m_exit = nullptr;
};
