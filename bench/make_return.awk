# Stand-in return file of the PathFind planner, for when its substitute program is not built: the
# orders, in the given order, split evenly into routes, one vehicle per route, in the basic layout
# (90-character header with plate, deliveries, distance and toll; a drawing line; one line per order).
#
#   awk -v routes=250 -f make_return.awk PLATES ORDERS > RETORNO.txt
#
# PLATES holds one vehicle plate per line (8 characters at most), ORDERS one order number per line.

function left(s, width) { s = substr(s, 1, width); while (length(s) < width) s = s " "; return s }
function right(s, width) { s = substr(s, 1, width); while (length(s) < width) s = " " s; return s }

FNR == NR { plates[++plate_count] = $0; next }
{ orders[++order_count] = $1 }

END {
    if (plate_count == 0 || order_count == 0 || routes < 1) {
        print "make_return.awk: no plates, no orders or no routes" > "/dev/stderr"
        exit 1
    }
    if (routes > order_count) routes = order_count
    for (r = 0; r < routes; r++) {
        first = int(order_count * r / routes) + 1
        last = int(order_count * (r + 1) / routes)
        plate = left(plates[r % plate_count + 1], 8)
        km = sprintf("%.1f", 40 + (r * 37) % 400)
        toll = sprintf("%.2f", km * 0.10)
        printf "HEADER %s%s%s%s%s%s\r\n", plate, left("", 9), right(last - first + 1, 2),
               left(sprintf("R%03d", r + 1), 49), right(km, 8), right(toll, 7)
        printf "POLY\264_p~iF~ps|U_ulLnnqC_mqNvxq`@\r\n"
        for (i = first; i <= last; i++)
            printf "PEDIDO %s %s%s%s%s\r\n", plate, right(i - first + 1, 3), left("", 15), left("", 9), right(orders[i], 15)
    }
}
