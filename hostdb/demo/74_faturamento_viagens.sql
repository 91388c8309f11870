-- Invoiced manifests for the trip-monitoring protocols.
--
-- Trafegus company 3 ('T'): the company's address; manifests 101 (orders 90010 to São Paulo, 90011 within
-- Paraná; driver 1, helper 2; vehicle ABC-1234) and 102 (order 90012 to Rio Grande do Sul; driver 2, no
-- helper; vehicle DEF 5678), both carried by TRANSPORTES RÁPIDO NORTE. Every order has an outgoing
-- invoice with its authorised NF-e and items; the CT-e 7001 covers the invoice of 90010 only.
-- Manifest 103 has no invoice: it does not qualify for a trip.
--
-- Ravex company 4 ('X'): manifest 141 (vehicle MNO-3456, already at Ravex) with orders 90040 and 90041
-- of customer 102 (a Ravex reference point), each with its authorised NF-e: 90040's under the CT-e 7101,
-- 90041's without CT-e. Manifest 142 (order 90042) has a returned invoice: it does not qualify.

UPDATE norva_fis.empresa SET numero = '12', bairro = 'CIDADE INDUSTRIAL', cep = '81460-000' WHERE codigo_empresa = 3;
UPDATE norva_fis.empresa SET numero = '4000', bairro = 'SERRA', cep = '30130-009' WHERE codigo_empresa = 4;

UPDATE norva_ven.romaneio SET sequencial_transportadora = 1, situacao = 'A' WHERE sequencial_romaneio IN (101, 102);

INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, fechado, situacao,
                              situacao_sintegra, data_emissao, data_faturamento, data_entrega, valor, observacao)
SELECT s.pedido, 4, s.pedido - 30000, 102, 1, 'R', 'H',
       date_trunc('day', LOCALTIMESTAMP) - interval '3 days' + interval '9 hours',
       date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '15 hours',
       date_trunc('day', LOCALTIMESTAMP) + interval '1 day',
       s.valor, 'VIAGEM FATURADA RAVEX'
  FROM (VALUES (90040, 664.40), (90041, 179.70), (90042, 299.50)) AS s(pedido, valor);

INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, hora_saida, codigo_veiculo,
                                sequencial_transportadora, tipo_transporte, frete, codigo_modalidade_frete, km_inicial,
                                km_final, expedido, em_expedicao, liberado, local_expedicao, usuario_visto, situacao,
                                transbordo_carga) VALUES
  (141, 4, date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '16 hours',
   date_trunc('day', LOCALTIMESTAMP) + interval '1 day' + interval '6 hours', '06:00', 5, 1, 'PR', 'E', '0', 0, 118,
   0, 0, 1, 'L', 'norva', 'A', 0),
  (142, 4, date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '16 hours',
   date_trunc('day', LOCALTIMESTAMP) + interval '1 day' + interval '7 hours', '07:00', 5, 1, 'PR', 'E', '0', 0, 60,
   0, 0, 1, 'L', 'norva', 'A', 0);

UPDATE norva_ven.pedido p
   SET sequencial_romaneio = r.romaneio, ordem_carregamento = r.ordem, usuario_inclusao_romaneio = 'norva',
       data_inclusao_romaneio = date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '16 hours'
  FROM (VALUES (90040, 141, 1), (90041, 141, 2), (90042, 142, 1)) AS r(pedido, romaneio, ordem)
 WHERE p.sequencial_pedido = r.pedido;

-- Outgoing invoices: one per order, from the company's state to the delivery customer's.
INSERT INTO norva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_romaneio, sequencial_pedido,
                                  codigo_cliente, numero_nota, serie, data_emissao, uf, uf_dest, peso_bruto,
                                  peso_liquido, valor_total, quantidade_volumes)
SELECT s.nota, p.codigo_empresa, p.sequencial_romaneio, p.sequencial_pedido, c.codigo_cliente, s.numero, '1',
       date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '15 hours', e.uf, c.uf,
       s.peso_bruto, s.peso_liquido, s.valor, s.volumes
  FROM (VALUES (710, 90010, 3010, 126.50, 120.00, 862.25, 8),
               (711, 90011, 3011, 66.00, 60.00, 412.80, 4),
               (712, 90012, 3012, 315.40, 300.00, 1290.00, 12),
               (740, 90040, 4040, 24.35, 23.00, 664.40, 7),
               (741, 90041, 4041, 3.30, 3.00, 179.70, 3),
               (742, 90042, 4042, 10.00, 9.50, 299.50, 2)) AS s(nota, pedido, numero, peso_bruto, peso_liquido, valor, volumes)
  JOIN norva_ven.pedido p ON p.sequencial_pedido = s.pedido
  JOIN norva_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)
  JOIN norva_fis.empresa e ON e.codigo_empresa = p.codigo_empresa;

INSERT INTO norva_mat.nota_devolucao (sequencial_nota_devolucao, sequencial_nota_saida, data_devolucao, valor_total) VALUES
  (1, 742, date_trunc('day', LOCALTIMESTAMP), 299.50);

INSERT INTO norva_nfe.nota_fiscal (id_nota_fiscal, sequencial_nota_saida, codigo_empresa, numero, serie, chave_acesso,
                                   situacao, valor_total, id_integracao_monitoramento)
SELECT 80000 + ns.sequencial_nota_saida, ns.sequencial_nota_saida, ns.codigo_empresa, ns.numero_nota, ns.serie,
       LPAD(CAST(ns.numero_nota AS varchar), 44, '4'), 'A', ns.valor_total, NULL
  FROM norva_mat.nota_saida ns;

-- Items: 90010 picanha by weight and contra filé by unit; 90011 and 90012 one product each; 90040 picanha
-- and bacon; 90041 contra filé; 90042 alcatra.
INSERT INTO norva_nfe.item_nota (id_item_nota, id_nota_fiscal, sequencial_produto, descricao, unidade, valor_unitario,
                                 quantidade, quantidade_volumes, id_integracao_monitoramento)
SELECT s.item, 80000 + s.nota, pr.sequencial_produto, pr.descricao, pr.codigo_unidade_medida, s.preco, s.quantidade,
       s.volumes, NULL
  FROM (VALUES (807101, 710, 1, 69.90, 7.5, 3), (807102, 710, 3, 59.90, 5, 5),
               (807111, 711, 2, 42.50, 9.6, 4),
               (807121, 712, 1, 69.90, 18.45, 12),
               (807401, 740, 1, 69.90, 7.5, 3), (807402, 740, 5, 32.00, 4, 4),
               (807411, 741, 3, 59.90, 3, 3),
               (807421, 742, 2, 42.50, 7.05, 2)) AS s(item, nota, produto, preco, quantidade, volumes)
  JOIN norva_ven.produto pr ON pr.sequencial_produto = s.produto;

INSERT INTO norva_fis.cte (id_cte, codigo_empresa, numero_documento, serie, chave_acesso, data_emissao,
                           valor_prestacao_servico_total, situacao) VALUES
  (7001, 3, 7001, '1', LPAD('7001', 44, '5'), date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '17 hours', 185.30, 'A'),
  (7101, 4, 7101, '1', LPAD('7101', 44, '5'), date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '17 hours 30 minutes', 96.75, 'A');

INSERT INTO norva_fis.cte_viagem (id_cte_viagem, id_cte, sequencial_romaneio) VALUES
  (1, 7001, 101),
  (2, 7101, 141);

INSERT INTO norva_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, sequencial_pedido, sequencial_nota_saida) VALUES
  (1, 1, 90010, 710),
  (2, 2, 90040, 740);
