# Writes the psql script that does, in one transaction, the checks, inserts and updates an import of a
# PathFind return file does: per route the manifest number, the vehicle, the manifest with its key-list
# rows, the toll posting and the drawing; per order the facts query (drawing the routed-order key) and
# the attachment. After the commit: the file copy into the register and the delivery-sequence adjustment.
#
#   awk -v company=3 -v toll_type=1 -v path=/abs/RETORNO.txt -v name=RETORNO.txt -f import_floor.awk RETORNO.txt
#
# The return file is read as bytes; fields sit at fixed columns (plate 8-15, deliveries 25-26, distance
# 76-83, toll 84-90 on a header; plate 8-15, position 17-19, order 44-58 on an order line).

function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function quote(s) { gsub(/'/, "''", s); return "'" s "'" }
function field(s, first, width) { return trim(substr(s, first, width)) }

BEGIN {
    print "\\set ON_ERROR_STOP on"
    print "SET ROLE norva_user;"
    print "DELETE FROM norva.clausula_in WHERE chave = 1;"
    print "DELETE FROM norva.clausula_in WHERE chave = 2;"
    print "BEGIN;"
    print "SELECT frete_padrao FROM norva_ven.parametros WHERE codigo_empresa = " company ";"
    print "SELECT user AS usuario \\gset"
    print "SELECT nextval('norva_ven.sq_retorno_roteirizador'::regclass) AS id_retorno \\gset"
    print "INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao) " \
          "VALUES (:id_retorno, " company ", LOCALTIMESTAMP(0), " quote(name) ", 'F');"
    tolls_read = 0
}

{
    sub(/\r$/, "")
    line = $0
    compact = substr(line, 1, 7)
    gsub(/ /, "", compact)
    header = compact == "HEADER"
    drawing = index(line, "POLY") > 0
    if (header) {
        plate = field(line, 8, 8)
        deliveries = field(line, 25, 2) + 0
        km = field(line, 76, 8) + 0
        toll = field(line, 84, 7) + 0
        print "SELECT nextval('norva_ven.sq_romaneio'::regclass) AS romaneio \\gset"
        print "SELECT e.codigo_equipamento AS veiculo FROM norva_fro.equipamento e " \
              "LEFT JOIN norva_fis.bem b ON b.codigo_bem = e.codigo_bem LEFT JOIN norva_fro.modelo m ON m.codigo_modelo = e.codigo_modelo " \
              "WHERE e.ativo_inativo = 'A' AND REPLACE(TRIM(e.numero_placa), '-', ' ') = REPLACE(TRIM(" quote(plate) "), '-', ' ') " \
              "ORDER BY e.codigo_equipamento LIMIT 1 \\gset"
        print "WITH limpa_rota AS (DELETE FROM norva.clausula_in WHERE chave = 3), " \
              "chave_romaneio AS (INSERT INTO norva.clausula_in (chave, numero) VALUES (2, :romaneio)) " \
              "INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, codigo_veiculo, tipo_transporte, frete, " \
              "codigo_modalidade_frete, km_inicial, km_final, valor_pedagio, valor_frete, vale, sobra, despesa_adicional_frete, exportacao, " \
              "expedido, em_expedicao, possui_romaneio_transbordo, impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque, " \
              "pagar_descarga, pagar_entrega, expedicao_palm, liberado, local_expedicao, usuario_visto) " \
              "VALUES (:romaneio, " company ", LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), :veiculo, 'PR', 'E', '0', 0, " km ", " toll \
              ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', :'usuario');"
        if (toll_type > 0 && toll > 0) {
            print "SELECT LOCALTIMESTAMP(0)::date AS hoje \\gset"
            if (!tolls_read) {
                print "SELECT p.id_categoria_viagem AS categoria FROM norva_ven.parametros p WHERE p.codigo_empresa = " company " \\gset"
                print "SELECT td.id_grupo_despesa AS grupo, CASE WHEN td.necessita_aprovacao = 1 THEN 'P' ELSE 'A' END AS aprovacao " \
                      "FROM norva_fro.tipo_despesa td WHERE td.sequencial_tipo_despesa = " toll_type " \\gset"
                print "SELECT f.codigo_fornecedor AS fornecedor FROM norva_fis.empresa emp, norva_ven.entidade et, norva_mat.fornecedor f " \
                      "WHERE f.id_entidade = et.id_entidade AND et.cpf_cnpj = emp.cgc AND emp.codigo_empresa = " company \
                      " ORDER BY f.codigo_fornecedor LIMIT 1 \\gset"
                tolls_read = 1
            }
            print "SELECT sequencial_controle FROM norva_fro.lancamento_despesa WHERE sequencial_romaneio = :romaneio;"
            print "SELECT codigo_proprietario AS proprietario FROM norva_fro.equipamento WHERE codigo_equipamento = :veiculo \\gset"
            print "INSERT INTO norva_fro.lancamento_despesa (sequencial_controle, codigo_equipamento, codigo_proprietario, data_viagem, " \
                  "data_final_viagem, quantidade_entrega, km_inicial, km_final, sequencial_romaneio, id_categoria_viagem) " \
                  "VALUES (nextval('norva_fro.sq_lancamento_despesa'), :veiculo, :proprietario, :'hoje', :'hoje', " deliveries \
                  ", 0, " km ", :romaneio, :categoria);"
            print "SELECT sequencial_controle AS controle FROM norva_fro.lancamento_despesa WHERE sequencial_romaneio = :romaneio \\gset"
            print "WITH atualizado AS (UPDATE norva_fro.item_lancamento_despesa ild SET data_ocorrencia = :'hoje', valor_despesa = " toll \
                  ", id_grupo_despesa = :grupo, origem = 'A', codigo_fornecedor = :fornecedor, situacao_aprovacao = :'aprovacao', " \
                  "data_criacao = LOCALTIMESTAMP(0), usuario_criacao = USER " \
                  "WHERE ild.sequencial_controle = :controle AND ild.sequencial_tipo_despesa = " toll_type " RETURNING 1) " \
                  "INSERT INTO norva_fro.item_lancamento_despesa (sequencial_item_lancamento, sequencial_controle, sequencial_tipo_despesa, " \
                  "data_ocorrencia, valor_despesa, id_grupo_despesa, origem, codigo_fornecedor, situacao_aprovacao, data_criacao, usuario_criacao) " \
                  "SELECT nextval('norva_fro.sq_item_lancamento_despesa'), :controle, " toll_type ", :'hoje', " toll ", :grupo, 'A', " \
                  ":fornecedor, :'aprovacao', LOCALTIMESTAMP(0), USER WHERE NOT EXISTS (SELECT 1 FROM atualizado);"
        }
    }
    if (drawing) {
        cut = index(line, "\264")
        polyline = cut > 0 ? substr(line, cut + 1) : substr(line, 1, length(line) - 1)
        print "UPDATE norva_ven.romaneio SET polyline_roteirizador = " quote(polyline) " WHERE sequencial_romaneio = :romaneio;"
    }
    if (!header && !drawing) {
        order = field(line, 44, 15) + 0
        print "SELECT (p.codigo_empresa = " company ") da_empresa, r.sequencial_romaneio, (p.situacao IN ('C', 'R')) cancelado, " \
              "nextval(to_regclass('norva_ven.sq_retorno_roteirizador_pedido')) AS proximo_id FROM dual " \
              "LEFT JOIN norva_ven.pedido p ON p.sequencial_pedido = " order " " \
              "LEFT JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio \\gset"
        print "WITH roteirizado AS (INSERT INTO norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, " \
              "id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido, codigo_rota_visilog) " \
              "VALUES (:proximo_id, :id_retorno, " company ", " quote(field(line, 8, 8)) ", " (field(line, 17, 3) + 0) ", " order ", NULL)), " \
              "chave_pedido AS (INSERT INTO norva.clausula_in (chave, numero) VALUES (3, " order ")) " \
              "UPDATE norva_ven.pedido SET sequencial_romaneio = :romaneio, usuario_inclusao_romaneio = :'usuario', " \
              "data_inclusao_romaneio = LOCALTIMESTAMP(0) WHERE sequencial_pedido = " order ";"
    }
}

END {
    print "COMMIT;"
    # Reading a file on the server takes the superuser the session logged in as.
    print "RESET ROLE;"
    print "UPDATE norva_ven.retorno_roteirizador SET arquivo = pg_read_binary_file(" quote(path) ") " \
          "WHERE id_retorno_roteirizador = :id_retorno;"
    print "SET ROLE norva_user;"
    print "DO $$ DECLARE reg record; BEGIN FOR reg IN (SELECT numero FROM norva.clausula_in WHERE chave = 2) LOOP " \
          "PERFORM pkg_romaneio.ajusta_sequencia_pedidos(reg.numero); END LOOP; END $$;"
}
