# Writes the psql script that does, in one transaction, the checks, inserts and updates an import of a
# Roadnet return file does: per route the manifest number, the vehicle and the manifest; per order the
# facts query (drawing the routed-order key) and the attachment with the order's position. After the
# commit: the file copy into the register.
#
#   awk -v company=5 -v path=/abs/RETORNO.txt -v name=RETORNO.txt -f roadnet_import_floor.awk RETORNO.txt
#
# Fields: plate;km;position;date;order;route;... (the heading line is skipped).

function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function quote(s) { gsub(/'/, "''", s); return "'" s "'" }

BEGIN {
    FS = ";"
    print "\\set ON_ERROR_STOP on"
    print "SET ROLE norva_user;"
    print "DELETE FROM norva.clausula_in WHERE chave = 1;"
    print "BEGIN;"
    print "SELECT frete_padrao FROM norva_ven.parametros WHERE codigo_empresa = " company ";"
    print "SELECT user AS usuario \\gset"
    print "SELECT nextval('norva_ven.sq_retorno_roteirizador'::regclass) AS id_retorno \\gset"
    print "INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao) " \
          "VALUES (:id_retorno, " company ", LOCALTIMESTAMP(0), " quote(name) ", 'F');"
    route = ""
}

FNR > 1 {
    sub(/\r$/, "")
    plate = trim($1)
    km = trim($2) + 0
    position = trim($3) + 0
    order = trim($5) + 0
    if (FNR == 2 || trim($6) != route) {
        route = trim($6)
        print "SELECT nextval('norva_ven.sq_romaneio'::regclass) AS romaneio \\gset"
        print "SELECT e.codigo_equipamento AS veiculo FROM norva_fro.equipamento e " \
              "LEFT JOIN norva_fis.bem b ON b.codigo_bem = e.codigo_bem LEFT JOIN norva_fro.modelo m ON m.codigo_modelo = e.codigo_modelo " \
              "WHERE e.ativo_inativo = 'A' AND REPLACE(TRIM(e.numero_placa), '-', ' ') = REPLACE(TRIM(" quote(plate) "), '-', ' ') " \
              "ORDER BY e.codigo_equipamento LIMIT 1 \\gset"
        print "WITH limpa_rota AS (DELETE FROM norva.clausula_in WHERE chave = 3) " \
              "INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, codigo_veiculo, tipo_transporte, frete, " \
              "codigo_modalidade_frete, km_inicial, km_final, valor_pedagio, valor_frete, vale, sobra, despesa_adicional_frete, exportacao, " \
              "expedido, em_expedicao, possui_romaneio_transbordo, impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque, " \
              "pagar_descarga, pagar_entrega, expedicao_palm, liberado, local_expedicao, usuario_visto) " \
              "VALUES (:romaneio, " company ", LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), :veiculo, 'PR', 'E', '0', 0, " km \
              ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', :'usuario');"
    }
    print "SELECT (p.codigo_empresa = " company ") da_empresa, r.sequencial_romaneio, (p.situacao IN ('C', 'R')) cancelado, " \
          "nextval(to_regclass('norva_ven.sq_retorno_roteirizador_pedido')) AS proximo_id FROM dual " \
          "LEFT JOIN norva_ven.pedido p ON p.sequencial_pedido = " order " " \
          "LEFT JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio \\gset"
    print "WITH roteirizado AS (INSERT INTO norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, " \
          "id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido, codigo_rota_visilog) " \
          "VALUES (:proximo_id, :id_retorno, " company ", " quote(plate) ", " position ", " order ", NULL)), " \
          "chave_pedido AS (INSERT INTO norva.clausula_in (chave, numero) VALUES (3, " order ")) " \
          "UPDATE norva_ven.pedido SET sequencial_romaneio = :romaneio, usuario_inclusao_romaneio = :'usuario', " \
          "data_inclusao_romaneio = LOCALTIMESTAMP(0), ordem_carregamento = " position " WHERE sequencial_pedido = " order ";"
}

END {
    print "COMMIT;"
    # Reading a file on the server takes the superuser the session logged in as.
    print "RESET ROLE;"
    print "UPDATE norva_ven.retorno_roteirizador SET arquivo = pg_read_binary_file(" quote(path) ") " \
          "WHERE id_retorno_roteirizador = :id_retorno;"
}
