-- Integration console of the monitoring services, pointing at the local substitutes:
-- PathFind monitoring 127.0.0.1:18086 (company 7, layout 'P'), Trafegus 127.0.0.1:18087 (company 3,
-- layout 'T'), Ravex 127.0.0.1:18088 (company 4, layout 'X'). No token is cached and no pointer set,
-- so the first operation of each asks for a token.
INSERT INTO norva_mat.integracao_api (id_integracao_api, nome, dominio, usuario, senha, token, codigo_aplicacao) VALUES
  (1, 'PATHFIND MONITORAMENTO', 'VALEVERDE', 'valeverde.pathfind', 'pathfind-demo', NULL, NULL),
  (2, 'TRAFEGUS', NULL, 'bomcorte.trafegus', 'trafegus-demo', NULL, '123'),
  (3, 'RAVEX', NULL, 'serraazul.ravex', 'ravex-demo', NULL, NULL);

-- The PathFind release request is registered twice, as the Envia and the Resolve paths name it.
INSERT INTO norva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
  (101, 1, 'Authenticate',             'http://127.0.0.1:18086/api/auth/token'),
  (102, 1, 'confirmarCarregamento',    'http://127.0.0.1:18086/api/routes/loading-confirmation'),
  (103, 1, 'consultarliberacaoViagem', 'http://127.0.0.1:18086/api/routes/:idRoute/release'),
  (104, 1, 'liberarViagem',            'http://127.0.0.1:18086/api/routes/:idRoute/release'),
  (105, 1, 'consultaliberacaoViagem',  'http://127.0.0.1:18086/api/routes/:idRoute/release-status'),
  (106, 1, 'reverterliberacaoViagem',  'http://127.0.0.1:18086/api/routes/:idRoute/release-revert'),

  (201, 2, 'Authenticate',         'http://127.0.0.1:18087/ws_rest/public/api/login'),
  (202, 2, 'BuscarVeiculo',        'http://127.0.0.1:18087/ws_rest/public/api/veiculo/'),
  (203, 2, 'EnviarVeiculo',        'http://127.0.0.1:18087/ws_rest/public/api/veiculo'),
  (204, 2, 'BuscarMotorista',      'http://127.0.0.1:18087/ws_rest/public/api/motorista/'),
  (205, 2, 'EnviarMotorista',      'http://127.0.0.1:18087/ws_rest/public/api/motorista'),
  (206, 2, 'BuscarAjudante',       'http://127.0.0.1:18087/ws_rest/public/api/ajudante/'),
  (207, 2, 'EnviarAjudante',       'http://127.0.0.1:18087/ws_rest/public/api/ajudante'),
  (208, 2, 'BuscarTransportador',  'http://127.0.0.1:18087/ws_rest/public/api/transportador/'),
  (209, 2, 'EnviarTransportador',  'http://127.0.0.1:18087/ws_rest/public/api/transportador'),
  (210, 2, 'InserirViagem',        'http://127.0.0.1:18087/ws_rest/public/api/viagem'),
  (211, 2, 'AtualizarViagem',      'http://127.0.0.1:18087/ws_rest/public/api/viagem/:id_viagem/status'),
  (212, 2, 'cancelarViagem',       'http://127.0.0.1:18087/ws_rest/public/api/viagem/:id_viagem/status'),

  (301, 3, 'Authenticate',                         'http://127.0.0.1:18088/token'),
  (302, 3, 'enviarGrupoReferencia',                'http://127.0.0.1:18088/api/grupo-referencia'),
  (303, 3, 'enviarPontoReferencia',                'http://127.0.0.1:18088/api/ponto-referencia'),
  (304, 3, 'enviarProdutos',                       'http://127.0.0.1:18088/api/produto'),
  (305, 3, 'enviarPedido',                         'http://127.0.0.1:18088/api/pedido'),
  (306, 3, 'enviarItensPedido',                    'http://127.0.0.1:18088/api/pedido/:id_pedido/itens'),
  (307, 3, 'enviarTipoVeiculo',                    'http://127.0.0.1:18088/api/tipo-veiculo'),
  (308, 3, 'localizarTransportadora',              'http://127.0.0.1:18088/api/transportadora/documento/'),
  (309, 3, 'enviarVeiculo',                        'http://127.0.0.1:18088/api/veiculo'),
  (310, 3, 'obterRotas',                           'http://127.0.0.1:18088/api/rota?'),
  (311, 3, 'obterItensRota',                       'http://127.0.0.1:18088/api/rota/:id_rota/itens'),
  (312, 3, 'cancelarRota',                         'http://127.0.0.1:18088/api/roteiro/:roteiro_integracao_ravex/cancelar'),
  (313, 3, 'cancelarPedido',                       'http://127.0.0.1:18088/api/roteiro/:roteiro_integracao_ravex/pedidos/cancelar'),
  (314, 3, 'localizarViagemFaturadaIdentificador', 'http://127.0.0.1:18088/api/viagem-faturada/identificador/'),
  (315, 3, 'enviarViagemFaturada',                 'http://127.0.0.1:18088/api/viagem-faturada'),
  (316, 3, 'localizarEntrega',                     'http://127.0.0.1:18088/api/viagem-faturada/:id_viagem_monitoramento/entrega/:id_integracao_ravex_pedido'),
  (317, 3, 'enviarEntregas',                       'http://127.0.0.1:18088/api/viagem-faturada/:id_viagem_monitoramento/entrega'),
  (318, 3, 'enviarNotasFiscais',                   'http://127.0.0.1:18088/api/viagem-faturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota-fiscal'),
  (319, 3, 'enviarItensNotasFiscais',              'http://127.0.0.1:18088/api/viagem-faturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota-fiscal/:id_integracao_monitoramento_nota/item'),
  (320, 3, 'cancelarViagemFaturada',               'http://127.0.0.1:18088/api/viagem-faturada/:id_viagem_monitoramento/cancelar');

UPDATE norva_ven.parametros SET id_api_carga_pathfind = 1 WHERE codigo_empresa = 7;
UPDATE norva_ven.parametros SET id_api_carga_trafegus = 2, codigo_pgr_padrao = '1001' WHERE codigo_empresa = 3;
UPDATE norva_ven.parametros SET id_api_ravex = 3, id_empresa_ravex = '4001', id_embarcador_ravex = '9004' WHERE codigo_empresa = 4;

-- Crews of the Trafegus company's manifests (101 with a delivery helper) and the vehicles' wheel types.
UPDATE norva_ven.romaneio SET codigo_motorista = 1, codigo_ajudante1 = 2 WHERE sequencial_romaneio = 101;
UPDATE norva_ven.romaneio SET codigo_motorista = 2 WHERE sequencial_romaneio = 102;
UPDATE norva_fro.equipamento
   SET tipo_rodado = CASE codigo_equipamento WHEN 1 THEN '01' WHEN 2 THEN '02' WHEN 3 THEN '04' WHEN 4 THEN '03'
                                             WHEN 5 THEN '02' WHEN 6 THEN '01' WHEN 7 THEN '04' ELSE '05' END;
