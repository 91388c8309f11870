-- Demo fleet: vehicles with plates written with a hyphen, with a blank and without separator,
-- active and inactive, with their models, owners, denominations and asset records.

INSERT INTO norva_fro.modelo (codigo_modelo, descricao) VALUES
  (1, 'VW 24.280 CONSTELLATION'),
  (2, 'MERCEDES-BENZ ACCELO 1016'),
  (3, 'IVECO DAILY 35S14'),
  (4, 'VOLVO FH 540');

INSERT INTO norva_fro.denominacao (codigo_denominacao, descricao) VALUES
  (1, 'CAMINHÃO TRUCK'),
  (2, 'CAMINHÃO TOCO'),
  (3, 'VAN FRIGORÍFICA'),
  (4, 'CARRETA');

-- Owner 2 has the tax number of carrier 1 (TRANSPORTES RÁPIDO NORTE).
INSERT INTO norva_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf, id_integracao_ravex) VALUES
  (1, 'FRIGORÍFICO BOM CORTE LTDA', '33444555000102', NULL),
  (2, 'TRANSPORTES RÁPIDO NORTE LTDA', '45987654000110', 'RVX-TRP-2'),
  (3, 'JOSÉ APARECIDO DOS SANTOS (AGREGADO)', '32165498700', NULL);

INSERT INTO norva_fis.bem (codigo_bem, codigo_empresa, descricao, numero_patrimonio, data_aquisicao, valor_aquisicao) VALUES
  (1, 3, 'CAMINHÃO VW 24.280 PLACA ABC-1234', 'PAT-0001', TIMESTAMP '2021-03-15 00:00:00', 485000.00),
  (2, 3, 'CAMINHÃO MB ACCELO PLACA DEF 5678', 'PAT-0002', TIMESTAMP '2020-08-01 00:00:00', 298000.00),
  (3, 3, 'VAN IVECO DAILY PLACA GHI-9012', 'PAT-0003', TIMESTAMP '2018-01-20 00:00:00', 189000.00),
  (4, 3, 'CARRETA VOLVO FH PLACA JKL1M23', 'PAT-0004', TIMESTAMP '2023-05-10 00:00:00', 910000.00);

INSERT INTO norva_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_modelo, codigo_proprietario,
                                   codigo_denominacao, codigo_bem, ativo_inativo, capacidade_carga, capacidade_m3,
                                   ano_fabricacao, id_integracao_ravex) VALUES
  (1, 'ABC-1234', 'PR', 1, 1, 1, 1, 'A', 12500, 45.50, 2021, NULL),
  (2, 'DEF 5678', 'PR', 2, 1, 2, 2, 'A', 5000, 22.00, 2020, NULL),
  (3, 'GHI-9012', 'PR', 3, 1, 3, 3, 'I', 1500, 12.00, 2018, NULL),
  (4, 'JKL1M23', 'SP', 4, 3, 4, 4, 'A', 30000, 90.00, 2023, NULL),
  (5, 'MNO-3456', 'RS', 2, 2, 2, NULL, 'A', 6000, 24.00, 2019, 'RVX-VEI-5'),
  (6, 'PQR 7890', 'SP', 1, 2, 1, NULL, 'A', 14000, 48.00, 2022, NULL),
  (7, 'STU 4567', 'MG', 3, 3, 3, NULL, 'I', 1400, 11.50, 2015, NULL),
  (8, 'VWX-0001', 'MT', NULL, 3, NULL, NULL, 'A', 3500.50, 15.75, 2017, NULL);
