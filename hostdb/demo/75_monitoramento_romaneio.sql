-- A PathFind-monitored trip for company 7 (layout 'P'): return 14 made manifest 105 on vehicle 5 with
-- orders 90025-90027, each carrying the PathFind route id and point of interest of the route return.
-- The orders are already on a manifest ('R'), so no pending or sent list offers them. Status 0: the
-- trip has not been sent to monitoring yet.
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, fechado, situacao,
                              situacao_sintegra, data_emissao, data_faturamento, data_entrega, valor, observacao,
                              rota_monitoramento_id, rota_monitoramento_codigo, rota_monitoramento_poi)
SELECT s.pedido, 7, s.pedido - 30000, s.cliente, 1, 'R', 'H',
       date_trunc('day', LOCALTIMESTAMP) - interval '3 days' + interval '9 hours',
       date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '15 hours',
       date_trunc('day', LOCALTIMESTAMP) + interval '1 day',
       s.valor, 'MONITORAMENTO PATHFIND', 'RT-7105', '7105', s.poi
  FROM (VALUES (90025, 101, 1250.40, 'POI-7105-1'),
               (90026, 102, 830.00, 'POI-7105-2'),
               (90027, 104, 415.75, 'POI-7105-3')) AS s(pedido, cliente, valor, poi);

INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo,
                                            situacao, arquivo, inconsistencias) VALUES
  (14, 7, date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '14 hours', 'RETORNO_PATHFIND-vale.txt',
   'F', NULL, NULL);

INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, hora_saida, codigo_veiculo,
                                tipo_transporte, frete, codigo_modalidade_frete, expedido, em_expedicao, liberado,
                                local_expedicao, usuario_visto, status_monitoramento) VALUES
  (105, 7, date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '14 hours',
   date_trunc('day', LOCALTIMESTAMP) + interval '1 day', '06:30', 5, 'PR', 'E', '0', 0, 0, 1, 'L', 'norva', 0);

UPDATE norva_ven.pedido p
   SET sequencial_romaneio = 105, ordem_carregamento = r.ordem, usuario_inclusao_romaneio = 'norva',
       data_inclusao_romaneio = date_trunc('day', LOCALTIMESTAMP) - interval '1 day' + interval '14 hours'
  FROM (VALUES (90025, 1), (90026, 2), (90027, 3)) AS r(pedido, ordem)
 WHERE p.sequencial_pedido = r.pedido;

INSERT INTO norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, id_retorno_roteirizador,
                                                   codigo_empresa, placa, ordem_carregamento, sequencial_pedido) VALUES
  (7, 14, 7, (SELECT numero_placa FROM norva_fro.equipamento WHERE codigo_equipamento = 5), 1, 90025),
  (8, 14, 7, (SELECT numero_placa FROM norva_fro.equipamento WHERE codigo_equipamento = 5), 2, 90026),
  (9, 14, 7, (SELECT numero_placa FROM norva_fro.equipamento WHERE codigo_equipamento = 5), 3, 90027);

-- Its driver, shown on the monitoring window.
UPDATE norva_ven.romaneio SET codigo_motorista = 2 WHERE sequencial_romaneio = 105;
