# The greedy link walk of a channel plan in plain awk, the yardstick for
# `varo --plan`: reads model,tx,rx rows (no quoting) and prints the
# transmit and receive links of each, as varo's tx_links and rx_links.
BEGIN {
    FS = ","
    split("1 2 3 4 1 2", slot_group, " ")
    split("L310 L330 L370 Helnix L315 L335", names, " ")
    for (s = 1; s <= 6; s++) { group_of[tolower(names[s])] = slot_group[s]; group_of[s] = slot_group[s] }
    split("0 64000 32000 16000 8000 4000 2000 1000 500 250 200 100 50 25 12.5 6.25", w1, " ")
    split("128000 64000 32000 16000 8000 4000 2000 1000 500 250 200 100 50 25 12.5 6.25", w2, " ")
    split("409600 204800 102400 51200 25600 12800 6400 3200 1600 800 400 200 100 50 25 12.5", w3, " ")
    split("204800 102400 51200 25600 12800 6400 3200 1600 800 400 200 100 50 25 12.5 6.25", w4, " ")
    for (p = 1; p <= 16; p++) { weight[1, p] = w1[p] * 10; weight[2, p] = w2[p] * 10; weight[3, p] = w3[p] * 10; weight[4, p] = w4[p] * 10 }
    split("N9 N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0", nlabel, " ")
    split("F E D C B A 9 8 7 6 5 4 3 2 1 0", hlabel, " ")
    offset[1] = 107000; offset[2] = -214000; offset[3] = -214000; offset[4] = -214000
}
function links(g, f,    p, out, rest) {
    out = ""; rest = f
    for (p = 1; p <= 16 && rest > 0; p++) {
        if (weight[g, p] != 0 && rest >= weight[g, p]) {
            rest -= weight[g, p]
            out = out (out == "" ? "" : " ") (g == 4 ? hlabel[p] : nlabel[p])
        }
    }
    return out
}
NR > 1 {
    g = group_of[tolower($1)]
    tx = int($2 * 10000 + 0.5); rx = int($3 * 10000 + 0.5)
    print links(g, tx) "," (rx == 0 ? "" : links(g, rx + offset[g]))
}
