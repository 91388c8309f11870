# Writes the psql script that does, in one transaction, the checks, inserts and updates an import of a
# Visilog routes reply does: the register row; per route the manifest number, the vehicle, its carrier
# and the manifest; per order the facts query (drawing the routed-order key) and the attachment with the
# order's reversed position and route code.
#
#   jq -r '.[] | ... | @tsv' REPLY | awk -v company=2 -f visilog_import_floor.awk
#
# Input: one tab-separated line per order: route code, plate, order, sequence, order's route code, the
# route's number of orders.

function quote(s) { gsub(/'/, "''", s); return "'" s "'" }

BEGIN {
    FS = "\t"
    print "\\set ON_ERROR_STOP on"
    print "SET ROLE norva_user;"
    print "DELETE FROM norva.clausula_in WHERE chave = 1;"
    print "BEGIN;"
    print "SELECT coalesce(frete_padrao, '0') AS frete_padrao FROM norva_ven.parametros WHERE codigo_empresa = " company " \\gset"
    print "SELECT user AS usuario \\gset"
    print "SELECT nextval('norva_ven.sq_retorno_roteirizador'::regclass) AS id_retorno \\gset"
    print "INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao) " \
          "VALUES (:id_retorno, " company ", LOCALTIMESTAMP(0), 'WSVisilog.txt', 'F');"
    route = ""
}

{
    plate = $2
    order = $3 + 0
    position = $6 - $4 + 1
    if (NR == 1 || $1 != route) {
        route = $1
        print "SELECT nextval('norva_ven.sq_romaneio'::regclass) AS romaneio \\gset"
        print "SELECT coalesce((SELECT e.codigo_equipamento FROM norva_fro.equipamento e " \
              "LEFT JOIN norva_fis.bem b ON b.codigo_bem = e.codigo_bem LEFT JOIN norva_fro.modelo m ON m.codigo_modelo = e.codigo_modelo " \
              "WHERE e.ativo_inativo = 'A' AND REPLACE(REPLACE(e.numero_placa, '-', ''), ' ', '') = NULLIF(REPLACE(REPLACE(" quote(plate) \
              ", '-', ''), ' ', ''), '') ORDER BY e.codigo_equipamento LIMIT 1), 0) AS veiculo \\gset"
        print "SELECT coalesce((SELECT t.sequencial_transportadora FROM norva_ven.transportadora t, norva_ven.entidade e, norva_fro.equipamento eq, " \
              "norva_fro.proprietario p WHERE e.id_entidade = t.id_entidade AND eq.codigo_proprietario = p.codigo_proprietario " \
              "AND p.cnpj_cpf = e.cpf_cnpj AND eq.codigo_equipamento = :veiculo LIMIT 1)::text, '') AS transportadora \\gset"
        print "INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, codigo_veiculo, placa_veiculo, " \
              "tipo_transporte, codigo_modalidade_frete, sequencial_transportadora, km_inicial, km_final, valor_frete, vale, sobra, " \
              "despesa_adicional_frete, exportacao, expedido, em_expedicao, possui_romaneio_transbordo, impresso_faturamento, " \
              "impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega, expedicao_palm, liberado, " \
              "local_expedicao, usuario_visto) " \
              "VALUES (:romaneio, " company ", LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), :veiculo, " quote(plate) ", 'TE', :'frete_padrao', " \
              "NULLIF(:'transportadora', '')::numeric, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', :'usuario');"
    }
    print "SELECT (p.codigo_empresa = " company ") da_empresa, r.sequencial_romaneio, (p.situacao IN ('C', 'R')) cancelado, " \
          "nextval(to_regclass('norva_ven.sq_retorno_roteirizador_pedido')) AS proximo_id FROM dual " \
          "LEFT JOIN norva_ven.pedido p ON p.sequencial_pedido = " order " " \
          "LEFT JOIN norva_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio \\gset"
    print "WITH roteirizado AS (INSERT INTO norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, " \
          "id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido, codigo_rota_visilog) " \
          "VALUES (:proximo_id, :id_retorno, " company ", " quote(plate) ", " position ", " order ", " ($5 + 0) ")) " \
          "UPDATE norva_ven.pedido SET sequencial_romaneio = :romaneio, usuario_inclusao_romaneio = :'usuario', " \
          "data_inclusao_romaneio = LOCALTIMESTAMP(0), ordem_carregamento = " position " WHERE sequencial_pedido = " order ";"
}

END {
    print "COMMIT;"
}
