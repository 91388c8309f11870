# Return file of the Roadnet planner for the benchmark: the orders, in the given order, split evenly into
# routes, one vehicle per route, in the planner's layout (a heading line, then one line per order:
# plate;km;position;date;order;route;minutes;cost; ended by CR LF).
#
#   awk -v routes=250 -v day=2026-12-15 -f make_roadnet_return.awk PLATES ORDERS > RETORNO_ROADNET.txt
#
# PLATES holds one vehicle plate per line, ORDERS one order number per line.

FNR == NR { plates[++plate_count] = $0; next }
{ orders[++order_count] = $1 }

END {
    if (plate_count == 0 || order_count == 0 || routes < 1) {
        print "make_roadnet_return.awk: no plates, no orders or no routes" > "/dev/stderr"
        exit 1
    }
    if (routes > order_count) routes = order_count
    printf "PLACA;KM;POSICAO;DATA;PEDIDO;ROTA;MINUTOS;CUSTO;\r\n"
    for (r = 0; r < routes; r++) {
        first = int(order_count * r / routes) + 1
        last = int(order_count * (r + 1) / routes)
        plate = plates[r % plate_count + 1]
        km = sprintf("%.2f", 40 + (r * 37) % 400)
        for (i = first; i <= last; i++)
            printf "%s;%s;%d;%s;%s;%d;%d;%.2f;\r\n", plate, km, i - first + 1, day, orders[i], r + 1,
                   15 * (i - first + 1), 2.5 * (i - first + 1)
    }
}
