# Routes reply of the Visilog route service for the benchmark (served by norva-service-visilog
# --result-file): a JSON list of routes, the orders, in the given order, split evenly into them, one
# vehicle per route, each route's orders in visiting order.
#
#   awk -v routes=250 -v day=15/12/2026 -f make_visilog_reply.awk PLATES ORDERS > ROTAS_VISILOG.json
#
# PLATES holds one vehicle plate per line (no '"' or '\'), ORDERS one order number per line.

FNR == NR { plates[++plate_count] = $0; next }
{ orders[++order_count] = $1 }

END {
    if (plate_count == 0 || order_count == 0 || routes < 1) {
        print "make_visilog_reply.awk: no plates, no orders or no routes" > "/dev/stderr"
        exit 1
    }
    if (routes > order_count) routes = order_count
    printf "["
    for (r = 0; r < routes; r++) {
        first = int(order_count * r / routes) + 1
        last = int(order_count * (r + 1) / routes)
        printf "%s{\"ROT_CODROTA\":%d,\"ROT_PLACA\":\"%s\",\"ROT_DATA\":\"%s\",\"ROT_LISTPED\":[", (r ? "," : ""), r + 1,
               plates[r % plate_count + 1], day
        for (i = first; i <= last; i++)
            printf "%s{\"PED_DOC\":%s,\"PED_ROTA_SEQ\":%d,\"PED_ROTA\":%d}", (i > first ? "," : ""), orders[i], i - first + 1, r + 1
        printf "]}"
    }
    printf "]\n"
}
