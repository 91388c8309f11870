-- Demo routing state: orders and customers already sent to the planners, and three imported route
-- returns with their load manifests (one return can be undone, one cannot: its manifest was expedited).

-- Every tenth bulk order that was billed or cancelled was already sent; every fiftieth is marked 'I'.
INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,
                                         situacao_integracao, nome_arquivo)
SELECT row_number() OVER (ORDER BY p.sequencial_pedido),
       p.sequencial_pedido,
       p.situacao,
       CASE WHEN (p.sequencial_pedido - 10000) % 50 = 0 THEN 'I' ELSE 'E' END,
       CASE par.layout_exportacao_dados
         WHEN 1 THEN 'PED' || to_char(p.data_emissao + interval '1 day', 'DDMMYYYY') || '_081500.txt'
         WHEN 2 THEN 'PED' || to_char(p.data_emissao + interval '1 day', 'DDMMYYYY') || '_081500.xls'
         WHEN 5 THEN par.caminho_gravacao_arquivo_exp || '/Pedido-' || to_char(p.data_emissao + interval '1 day', 'DD-MM-YYYY') || '.txt'
         ELSE par.caminho_gravacao_arquivo_exp || '/REMESSA_PEDIDO-' || to_char(p.data_emissao + interval '1 day', 'DD-MM-YYYY') || '.txt'
       END
  FROM norva_ven.pedido p
  JOIN norva_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
 WHERE p.sequencial_pedido BETWEEN 10001 AND 10240
   AND (p.sequencial_pedido - 10000) % 10 = 0
   AND p.situacao IN ('F', 'C');

INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,
                                         situacao_integracao, nome_arquivo) VALUES
  (101, 90003, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo.txt'),
  (102, 90004, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo.txt'),
  (103, 90010, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo.txt'),
  (104, 90011, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo.txt'),
  (105, 90012, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo.txt'),
  (106, 90013, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo_1.txt'),
  (107, 90014, 'F', 'E', '/tmp/norva-export/empresa-3/REMESSA_PEDIDO-demo_1.txt'),
  (108, 90015, 'F', 'E', 'PED01012026_081500.xls');

-- Visilog customer register: 102 was sent, 104 is marked to be sent again.
INSERT INTO norva_ven.cliente_integracao (id_cliente_integracao, codigo_cliente, situacao_integracao, nome_arquivo) VALUES
  (1, 102, 'E', 'CLI01012026_081500.xls'),
  (2, 104, 'P', 'CLI01012026_081500.xls'),
  (3, 117, 'E', 'CLI01012026_081500.xls');

-- Return 11 (company 3, PathFind): manifests 101 and 102, toll posted on 101; can be undone.
-- Return 12 (company 3): manifest 103 already expedited; cannot be undone.
-- Return 13 (company 2, Visilog): manifest 104 with a carrier and one stored inconsistency.
INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo,
                                            situacao, arquivo, inconsistencias) VALUES
  (11, 3, date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '10 hours 12 minutes',
   'RETORNO_PATHFIND-demo.txt', 'F',
   convert_to(
     rpad('HEADER', 7) || rpad('ABC-1234', 8) || rpad('', 9) || '02' || rpad('', 49) || lpad('187.5', 8) || lpad('45.80', 7) || E'\r\n' ||
     rpad('', 7) || rpad('ABC-1234', 8) || ' ' || lpad('1', 3) || rpad('', 24) || lpad('90010', 15) || E'\r\n' ||
     rpad('', 7) || rpad('ABC-1234', 8) || ' ' || lpad('2', 3) || rpad('', 24) || lpad('90011', 15) || E'\r\n' ||
     rpad('HEADER', 7) || rpad('DEF 5678', 8) || rpad('', 9) || '01' || rpad('', 49) || lpad('92', 8) || lpad('0', 7) || E'\r\n' ||
     rpad('', 7) || rpad('DEF 5678', 8) || ' ' || lpad('1', 3) || rpad('', 24) || lpad('90012', 15) || E'\r\n',
     'LATIN1'),
   NULL),
  (12, 3, date_trunc('day', LOCALTIMESTAMP) - interval '9 days' + interval '16 hours 40 minutes',
   'RETORNO_PATHFIND-semana.txt', 'F', NULL, NULL),
  (13, 2, date_trunc('day', LOCALTIMESTAMP) - interval '6 days' + interval '11 hours',
   'WSVisilog.txt', 'F', NULL, NULL);

INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, hora_saida, codigo_veiculo,
                                placa_veiculo, sequencial_transportadora, tipo_transporte, frete, codigo_modalidade_frete,
                                km_inicial, km_final, valor_pedagio, valor_frete, vale, sobra, despesa_adicional_frete,
                                exportacao, expedido, em_expedicao, possui_romaneio_transbordo, impresso_faturamento,
                                impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega,
                                expedicao_palm, liberado, local_expedicao, usuario_visto, polyline_roteirizador,
                                id_integracao_ravex) VALUES
  (101, 3, date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '10 hours 12 minutes',
   date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '10 hours 12 minutes', '07:30', 1,
   NULL, NULL, 'PR', 'E', '0', 0, 187.5, 45.80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', 'norva',
   'hxt~Cn|xmHf@kBvAsEbBmF', NULL),
  (102, 3, date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '10 hours 12 minutes',
   date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '10 hours 12 minutes', '08:00', 2,
   NULL, NULL, 'PR', 'E', '0', 0, 92, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', 'norva',
   NULL, NULL),
  (103, 3, date_trunc('day', LOCALTIMESTAMP) - interval '9 days' + interval '16 hours 40 minutes',
   date_trunc('day', LOCALTIMESTAMP) - interval '8 days', '06:00', 4,
   NULL, NULL, 'PR', 'E', '0', 0, 310, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 'L', 'norva',
   NULL, 'RVX-VIA-103'),
  (104, 2, date_trunc('day', LOCALTIMESTAMP) - interval '6 days' + interval '11 hours',
   date_trunc('day', LOCALTIMESTAMP) - interval '6 days' + interval '11 hours', NULL, 6,
   'PQR 7890', 1, 'TE', NULL, '1', 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', 'norva',
   NULL, NULL);

UPDATE norva_ven.pedido p
   SET sequencial_romaneio = r.romaneio,
       ordem_carregamento = r.ordem,
       usuario_inclusao_romaneio = 'norva',
       data_inclusao_romaneio = rom.data
  FROM (VALUES (90010, 101, 1), (90011, 101, 2), (90012, 102, 1),
               (90013, 103, 1), (90014, 103, 2), (90015, 104, 1)) AS r(pedido, romaneio, ordem)
  JOIN norva_ven.romaneio rom ON rom.sequencial_romaneio = r.romaneio
 WHERE p.sequencial_pedido = r.pedido;

INSERT INTO norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, id_retorno_roteirizador,
                                                   codigo_empresa, placa, ordem_carregamento, sequencial_pedido,
                                                   codigo_rota_visilog) VALUES
  (1, 11, 3, 'ABC-1234', 1, 90010, NULL),
  (2, 11, 3, 'ABC-1234', 2, 90011, NULL),
  (3, 11, 3, 'DEF 5678', 1, 90012, NULL),
  (4, 12, 3, 'JKL1M23', 1, 90013, NULL),
  (5, 12, 3, 'JKL1M23', 2, 90014, NULL),
  (6, 13, 2, 'PQR 7890', 1, 90015, 7001);

INSERT INTO norva_ven.retorno_roteirizador_inconsis (id_inconsistencia, sequencial_romaneio, sequencial_pedido,
                                                     descricao_inconsistencia, codigo_empresa, data_importacao, placa) VALUES
  (1, 104, 10003, 'O pedido não é da empresa selecionada.', 2,
   date_trunc('day', LOCALTIMESTAMP) - interval '6 days', 'PQR 7890');

INSERT INTO norva_fro.lancamento_despesa (sequencial_controle, codigo_equipamento, codigo_proprietario, data_viagem,
                                          data_final_viagem, quantidade_entrega, km_inicial, km_final,
                                          sequencial_romaneio, id_categoria_viagem) VALUES
  (1, 1, 1, date_trunc('day', LOCALTIMESTAMP) - interval '2 days', date_trunc('day', LOCALTIMESTAMP) - interval '2 days',
   2, 0, 187.5, 101, 1);

INSERT INTO norva_fro.item_lancamento_despesa (sequencial_item_lancamento, sequencial_controle, sequencial_tipo_despesa,
                                               data_ocorrencia, valor_despesa, id_grupo_despesa, origem,
                                               codigo_fornecedor, situacao_aprovacao, data_criacao, usuario_criacao) VALUES
  (1, 1, 1, date_trunc('day', LOCALTIMESTAMP) - interval '2 days', 45.80, 1, 'A', 1, 'A',
   date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '10 hours 12 minutes', 'norva');
