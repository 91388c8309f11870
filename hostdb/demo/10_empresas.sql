-- Demo companies: one per routing layout, their sales and document-manager parameters, and cities.

INSERT INTO norva.config_norva (id_config, nome_instalacao, versao_banco, casas_decimais_quantidade,
                                casas_decimais_valor, contabilizacao_online, dias_validade_cache_sefaz, email_suporte,
                                endereco_ws_visilog, conta_ws_visilog)
VALUES (1, 'NORVA - AMBIENTE DE DEMONSTRAÇÃO', '15.0.0', 3, 2, 0, 1, 'suporte@norva.example',
        'http://127.0.0.1:18085', 2002);

INSERT INTO norva_fin.cidade (sequencial_cidade, codigo_municipio_ibge, uf, descricao) VALUES
  (1, '3550308', 'SP', 'SÃO PAULO'),
  (2, '3509502', 'SP', 'CAMPINAS'),
  (3, '3543402', 'SP', 'RIBEIRÃO PRETO'),
  (4, '3304557', 'RJ', 'RIO DE JANEIRO'),
  (5, '3106200', 'MG', 'BELO HORIZONTE'),
  (6, '3170206', 'MG', 'UBERLÂNDIA'),
  (7, '4106902', 'PR', 'CURITIBA'),
  (8, '4314902', 'RS', 'PORTO ALEGRE'),
  (9, '4205407', 'SC', 'FLORIANÓPOLIS'),
  (10, '2927408', 'BA', 'SALVADOR'),
  (11, '2910800', 'BA', 'FEIRA DE SANTANA'),
  (12, '2611606', 'PE', 'RECIFE'),
  (13, '2304400', 'CE', 'FORTALEZA'),
  (14, '5208707', 'GO', 'GOIÂNIA'),
  (15, '5103403', 'MT', 'CUIABÁ'),
  (16, '5300108', 'DF', 'BRASÍLIA');

-- Company tax numbers are kept as digits; customers' are typed with punctuation.
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, endereco, cidade, uf) VALUES
  (1, 'NORVA ALIMENTOS LTDA', 'NORVA ALIMENTOS', '11222333000181', '110222333114', 'AV. DAS NAÇÕES UNIDAS, 12901', 'SÃO PAULO', 'SP'),
  (2, 'NORVA DISTRIBUIÇÃO DE BEBIDAS LTDA', 'NORVA BEBIDAS', '22333444000190', '244333444110', 'RUA DR. QUIRINO, 1200', 'CAMPINAS', 'SP'),
  (3, 'FRIGORÍFICO BOM CORTE LTDA', 'BOM CORTE', '33444555000102', '9033444555', 'RODOVIA BR-277, KM 12', 'CURITIBA', 'PR'),
  (4, 'LATICÍNIOS SERRA AZUL S/A', 'SERRA AZUL', '44555666000113', '0622445566001', 'AV. AFONSO PENA, 4000', 'BELO HORIZONTE', 'MG'),
  (5, 'ATACADO CENTRO-OESTE LTDA', 'ATACADO CO', '55666777000124', '104556677', 'AV. T-63, 1500', 'GOIÂNIA', 'GO'),
  (6, 'NORVA PARTICIPAÇÕES S/A', 'NORVA HOLDING', '66777888000135', NULL, 'AV. PAULISTA, 1000', 'SÃO PAULO', 'SP'),
  (7, 'AVÍCOLA VALE VERDE LTDA', 'VALE VERDE', '77888999000146', '133778899', 'ESTRADA MUNICIPAL, S/N', 'CUIABÁ', 'MT');

INSERT INTO norva_fro.grupo_despesa (id_grupo_despesa, descricao) VALUES
  (1, 'DESPESAS DE VIAGEM'),
  (2, 'COMBUSTÍVEIS E LUBRIFICANTES');

INSERT INTO norva_fro.tipo_despesa (sequencial_tipo_despesa, descricao, id_grupo_despesa, necessita_aprovacao) VALUES
  (1, 'PEDÁGIO', 1, 0),
  (2, 'COMBUSTÍVEL DIESEL S10', 2, 1),
  (3, 'PEDÁGIO COM APROVAÇÃO', 1, 1);

INSERT INTO norva_fro.categoria_viagem (id_categoria_viagem, descricao) VALUES
  (1, 'ENTREGA REGIONAL'),
  (2, 'TRANSFERÊNCIA ENTRE FILIAIS');

-- Routing layouts: 1 generic planner, 2 Visilog, 3 PathFind, 4 Ravex 2.0, 5 Roadnet.
-- Orders are offered for routing when billed ('F'). Company 6 has no parameters row.
INSERT INTO norva_ven.parametros (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp,
                                  roteirizar_pedidos, roteirizar_pedidos_filtro, id_tipo_despesa_pedagio,
                                  id_categoria_viagem, utiliza_monitoramento_viagem, layout_integracao,
                                  usuario_ws_visilog, senha_ws_visilog, frete_padrao) VALUES
  (1, 1, '/tmp/norva-export/empresa-1', 'F', 'E', NULL, NULL, 0, NULL, NULL, NULL, '0'),
  (2, 2, '/tmp/norva-export/empresa-2', 'F', 'F', NULL, NULL, 0, NULL, 'visilog.norva', 'visilog-demo', '1'),
  (3, 3, '/tmp/norva-export/empresa-3', 'F', 'E', 1, 1, 1, 'T', NULL, NULL, '0'),
  (4, 4, '/tmp/norva-export/empresa-4', 'F', 'T', NULL, 2, 1, 'X', NULL, NULL, NULL),
  (5, 5, '/tmp/norva-export/empresa-5', 'F', 'T', 3, NULL, 0, NULL, NULL, NULL, NULL),
  (7, 3, '/tmp/norva-export/empresa-7', 'F', 'F', NULL, NULL, 1, 'P', NULL, NULL, '9');

-- Document-manager server (local substitute service) per company; company 6 has none.
INSERT INTO norva_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha) VALUES
  (1, '127.0.0.1', 18089, 'NORVA', 'norva.edoc', 'edoc-demo'),
  (2, 'http://127.0.0.1', 18089, 'NORVA', 'norva.edoc', 'edoc-demo'),
  (3, '127.0.0.1', 18089, 'BOMCORTE', 'bomcorte.edoc', 'edoc-demo'),
  (4, '127.0.0.1', 18089, 'SERRAAZUL', 'serraazul.edoc', 'edoc-demo'),
  (5, '127.0.0.1', 18089, 'ATACADOCO', 'atacadoco.edoc', 'edoc-demo'),
  (7, '127.0.0.1', 18089, 'VALEVERDE', 'valeverde.edoc', 'edoc-demo');
