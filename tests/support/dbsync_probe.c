/* A plain C host: loads the module, hands it a connection through DBSync and releases it. */
#include <dlfcn.h>
#include <libpq-fe.h>
#include <stdio.h>
#include <stdlib.h>

/* Returns the single number of a count query. -1 stands for a statement that failed, so an error
   cannot pass for the 0 or 1 that main expects. */
static int count_rows(PGconn* connection, const char* sql)
{
    PGresult* result = PQexec(connection, sql);
    int count = PQresultStatus(result) == PGRES_TUPLES_OK ? atoi(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    return count;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: dbsync_probe LIBRARY CONNINFO\n");
        return 2;
    }
    PGconn* connection = PQconnectdb(argv[2]);
    if (PQstatus(connection) != CONNECTION_OK) {
        fprintf(stderr, "connection: %s", PQerrorMessage(connection));
        return 2;
    }
    /* Two names match '*BDE*%' and 'keep' does not, so the counts below tell a selective delete
       from one that clears the whole table. */
    PQclear(PQexec(connection, "insert into norva.norva_session(name, c_value, n_value) values "
                               "('*BDE*LANGUAGE', '2', 1), ('*BDE*DEFAULT COMPANY', '3', 2), ('keep', 'x', 3)"));
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    void (*dbSync)(void*, void*, void*) = (void (*)(void*, void*, void*))dlsym(module, "DBSync");
    void (*libExit)(void) = (void (*)(void))dlsym(module, "LibExit");
    /* Only looked up, never called: a module lacking this export ends the run with status 2. */
    void (*openWindow)(void*, unsigned char) = (void (*)(void*, unsigned char))dlsym(module, "Ex_F_IntegracaoPedidosRoteirizacao");
    if (!dbSync || !libExit || !openWindow) {
        fprintf(stderr, "missing export\n");
        return 2;
    }
    dbSync(NULL, connection, NULL);
    int handedOver = count_rows(connection, "select count(*) from norva.norva_session where name like '*BDE*%'");
    int kept = count_rows(connection, "select count(*) from norva.norva_session where name = 'keep'");
    dbSync(NULL, NULL, NULL); /* refused with a message, module stays usable */
    dbSync(NULL, connection, NULL);
    /* The connection belongs to this program. Its status is read after LibExit and before
       PQfinish, so a module that had closed it while releasing itself would show. */
    libExit();
    int alive = PQstatus(connection) == CONNECTION_OK;
    dlclose(module);
    PQfinish(connection);
    printf("handed-over rows left: %d, other rows kept: %d, host connection alive: %d\n", handedOver, kept, alive);
    /* Status 1 means an expectation failed, 2 that the check could not be set up. */
    return handedOver == 0 && kept == 1 && alive ? 0 : 1;
}
