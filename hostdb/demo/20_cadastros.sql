-- Demo registers: entities, customers with their delivery places, representatives, regions,
-- customer and registration types, order categories, suppliers, carriers and employees.

INSERT INTO norva_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES
  (1, 'GRANDE SÃO PAULO'),
  (2, 'INTERIOR PAULISTA'),
  (3, 'SUL'),
  (4, 'NORDESTE'),
  (5, 'CENTRO-OESTE');

INSERT INTO norva_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) VALUES
  (1, 'VAREJO', NULL),
  (2, 'ATACADO', 'RVX-GRP-2'),
  (3, 'FOOD SERVICE', NULL);

INSERT INTO norva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES
  (1, 'VAR', 'VAREJO'),
  (2, 'ATACA', 'ATACADISTA'),
  (3, 'FOODSERVICE', 'FOOD SERVICE');

INSERT INTO norva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, consulta_sit_cliente_sefaz) VALUES
  (1, 'VENDA NORMAL', 0),
  (2, 'VENDA COM CONSULTA SEFAZ', 1),
  (3, 'BONIFICAÇÃO', NULL);

INSERT INTO norva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj) VALUES
  -- representatives
  (501, 'CARLOS EDUARDO REPRESENTAÇÕES LTDA', 'J', '13579246000180'),
  (502, 'ANA PAULA VENDAS ME', 'J', '24681357000191'),
  (503, 'JOÃO BATISTA COMÉRCIO E REPRESENTAÇÃO LTDA', 'J', '35792468000102'),
  -- customers
  (1101, 'JOSÉ & FILHOS (MATRIZ)', 'J', '12.345.678/0001-95'),
  (1102, 'SUPERMERCADO ÇAÇULA LTDA', 'J', '23.456.789/0001-06'),
  (1103, 'MARIA DA CONCEIÇÃO SOUZA', 'F', '123.456.789-09'),
  (1104, 'COMERCIAL SÃO JOÃO LTDA', 'J', '34.567.890/0001-17'),
  (1105, 'PADARIA PÃO DOURADO ME', 'J', '45.678.901/0001-28'),
  (1106, 'DISTRIBUIDORA ÓTIMA LTDA', 'J', '56.789.012/0001-39'),
  (1107, 'ATACADÃO DO NORDESTE S/A', 'J', '67.890.123/0001-40'),
  (1108, 'MERCEARIA BOA ESPERANÇA LTDA ME', 'J', '78.901.234/0001-51'),
  (1109, 'RESTAURANTE SABOR & ARTE LTDA', 'J', '89.012.345/0001-62'),
  (1110, 'IMPORTADORA ANDINA S.A.', 'J', NULL),
  (1111, 'JOÃO PEDRO ALMEIDA', 'F', '987.654.321-00'),
  (1112, 'HORTIFRUTI VERDE VALE LTDA', 'J', '90.123.456/0001-73'),
  (1113, 'SUPERMERCADOS IRMÃOS GONÇALVES LTDA', 'J', '01.234.567/0001-84'),
  (1114, 'CHURRASCARIA FOGO DE CHÃO RIBEIRÃO LTDA', 'J', '11.234.567/0001-05'),
  (1115, 'EMPÓRIO SANTA LUZIA LTDA', 'J', '21.345.678/0001-16'),
  (1116, 'LANCHONETE DO ZÉ LTDA ME', 'J', '31.456.789/0001-27'),
  (1117, 'ARMAZÉM PARAÍBA LTDA', 'J', '12345678000276'),
  (1118, 'COOPERATIVA AGRÍCOLA DOS PRODUTORES DE MINAS GERAIS LTDA', 'J', '41.567.890/0001-38'),
  (1119, 'ANTÔNIO CARLOS DE OLIVEIRA', 'F', '456.789.123-45'),
  (1120, 'BAR E RESTAURANTE BOTECO 100% LTDA', 'J', '51.678.901/0001-49'),
  -- carriers, suppliers, employees
  (2001, 'TRANSPORTES RÁPIDO NORTE LTDA', 'J', '45987654000110'),
  (2002, 'LOGÍSTICA FRIO SUL LTDA', 'J', '56098765000121'),
  (3001, 'PAULO ROBERTO DA SILVA', 'F', '11122233344'),
  (3002, 'MARCOS ANTÔNIO PEREIRA', 'F', '22233344455'),
  (9003, 'FRIGORÍFICO BOM CORTE LTDA', 'J', '33444555000102'),
  (9101, 'AUTO POSTO RODOVIA BR-116 LTDA', 'J', '67109876000132');

-- Telephones: tipo 'C' business, 'M' mobile, 'F' fax. Entity 1110 has none; 1119 only a fax.
INSERT INTO norva_ven.entidade_telefone (id_entidade_telefone, id_entidade, tipo, ddd, numero, principal) VALUES
  (1, 1101, 'C', '11', '3456-7890', 1),
  (2, 1101, 'F', '11', '3456-7891', 0),
  (3, 1102, 'C', '19', '3232-4545', 1),
  (4, 1103, 'M', '11', '98765-4321', 1),
  (5, 1104, 'C', '31', '3222-1100', 1),
  (6, 1105, 'C', '41', '3333-2211', 1),
  (7, 1106, 'C', '51', '3012-3456', 0),
  (8, 1106, 'M', '51', '99876-5432', 1),
  (9, 1107, 'C', '71', '3241-0000', 1),
  (10, 1108, 'C', '81', '3421-9876', 1),
  (11, 1109, 'C', '85', '3261-5050', 1),
  (12, 1111, 'M', '62', '99123-4567', 1),
  (13, 1112, 'C', '65', '3624-1212', 1),
  (14, 1113, 'C', '48', '3234-5678', 1),
  (15, 1114, 'C', '16', '3610-2020', 1),
  (16, 1115, 'C', '11', '3061-1471', 1),
  (17, 1116, 'C', '34', '3214-0909', 1),
  (18, 1117, 'C', '21', '2233-4455', 1),
  (19, 1118, 'C', '31', '3274-8800', 1),
  (20, 1119, 'F', '21', '2555-0101', 0),
  (21, 1120, 'C', '81', '3049-1000', 1),
  (22, 2001, 'C', '92', '3633-7000', 1),
  (23, 501, 'M', '11', '99988-7766', 1);

INSERT INTO norva_fin.representante (codigo_representante, razao_social, nome_fantazia, id_entidade) VALUES
  (1, 'CARLOS EDUARDO REPRESENTAÇÕES LTDA', 'CARLÃO', 501),
  (2, 'ANA PAULA VENDAS ME', 'ANA PAULA', 502),
  (3, 'JOÃO BATISTA COMÉRCIO E REPRESENTAÇÃO LTDA', 'JOÃO BATISTA', 503),
  (4, NULL, 'VENDA DIRETA', NULL);

INSERT INTO norva_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual,
                               endereco, numero, bairro, cidade, uf, cep, latitude, longitude, e_mail, contato,
                               situacao, id_entidade, sequencial_regiao_venda, sequencial_tipo_cliente,
                               id_tipo_cadastro, codigo_representante, id_integracao_ravex) VALUES
  (101, 'JOSÉ & FILHOS (MATRIZ)', 'JOSÉ & FILHOS', 'J', '12.345.678/0001-95', '110.042.490.114',
   'AV. BRASIL', '1.200', 'JARDIM AMÉRICA', 'SÃO PAULO', 'SP', '01431-000', '-23.5505', '-46.6333',
   'compras@josefilhos.com.br', 'JOSÉ CARLOS', 'A', 1101, 1, 1, 1, 1, NULL),
  (102, 'SUPERMERCADO ÇAÇULA LTDA', 'ÇAÇULA', 'J', '23.456.789/0001-06', '244.123.456.110',
   'RUA DAS CONSOLAÇÕES', '455', 'CENTRO', 'CAMPINAS', 'SP', '13010-050', '-22.9056', '-47.0608',
   'pedidos@cacula.com.br', 'RENATA', 'A', 1102, 2, 1, 1, 2, 'RVX-PTO-102'),
  (103, 'MARIA DA CONCEIÇÃO SOUZA', 'MERCEARIA DA MARIA', 'F', '123.456.789-09', NULL,
   'RUA SÃO BENTO', NULL, 'VILA MARIANA', 'SÃO PAULO', 'SP', '04010-000', NULL, NULL,
   NULL, 'MARIA', 'A', 1103, 1, 1, 1, 2, NULL),
  (104, 'COMERCIAL SÃO JOÃO LTDA', 'SÃO JOÃO', 'J', '34.567.890/0001-17', '062.123456.00-12',
   'AV. GOVERNADOR VALADARES', '2300', 'CENTRO', 'BELO HORIZONTE', 'MG', '30110-000', '-19.9167', '-43.9345',
   'compras@saojoao.com.br', 'ROBERTO', 'A', 1104, NULL, 2, 2, 3, NULL),
  (105, 'PADARIA PÃO DOURADO ME', 'PÃO DOURADO', 'J', '45.678.901/0001-28', '90.12345-67',
   'RUA XV DE NOVEMBRO', '800', 'CENTRO', 'CURITIBA', 'PR', '80020-310', '-25.4284', '-49.2733',
   'paodourado@gmail.com', 'SEU ANTÔNIO', 'A', 1105, 3, 3, 3, 1, NULL),
  (106, 'DISTRIBUIDORA ÓTIMA LTDA', 'ÓTIMA', 'J', '56.789.012/0001-39', '096/1234567',
   'AV. IPIRANGA', '6681', 'PARTENON', 'PORTO ALEGRE', 'RS', '90619-900', '-30.0587', '-51.1750',
   'logistica@otima.com.br', 'FERNANDA', 'A', 1106, 3, 2, 2, 3, NULL),
  (107, 'ATACADÃO DO NORDESTE S/A', 'ATACADÃO NE', 'J', '67.890.123/0001-40', '12.345.678-9',
   'AV. SETE DE SETEMBRO', '1500', 'VITÓRIA', 'SALVADOR', 'BA', '40080-001', '-12.9890', '-38.5235',
   'compras@atacadaone.com.br', 'GILSON', 'A', 1107, 4, 2, 2, 1, NULL),
  (108, 'MERCEARIA BOA ESPERANÇA LTDA ME', 'BOA ESPERANÇA', 'J', '78.901.234/0001-51', '0123456-78',
   'RUA DA AURORA', '325', 'BOA VISTA', 'RECIFE', 'PE', '50050-000', '-8.0578', '-34.8829',
   NULL, 'SEVERINO', 'A', 1108, 4, 1, 1, 2, NULL),
  (109, 'RESTAURANTE SABOR & ARTE LTDA', 'SABOR & ARTE', 'J', '89.012.345/0001-62', '06.123456-7',
   'AV. BEIRA MAR', '3000', 'MEIRELES', 'FORTALEZA', 'CE', '60165-121', '-3.7253', '-38.4900',
   'contato@saborearte.com.br', 'CHEF LUCAS', 'A', 1109, 4, 3, 3, 3, NULL),
  (110, 'IMPORTADORA ANDINA S.A.', 'ANDINA', 'J', NULL, NULL,
   'AV. DEL LIBERTADOR', '1500', 'PALERMO', 'BUENOS AIRES', 'EX', NULL, NULL, NULL,
   'compras@andina.com.ar', 'DIEGO', 'A', 1110, NULL, 2, 2, 1, NULL),
  (111, 'JOÃO PEDRO ALMEIDA', 'JOÃO PEDRO', 'F', '987.654.321-00', NULL,
   'RUA 7 DE SETEMBRO', '45', 'SETOR CENTRAL', 'GOIÂNIA', 'GO', '74015-010', NULL, NULL,
   'joaopedro@email.com', NULL, 'A', 1111, 5, 1, 1, 4, NULL),
  (112, 'HORTIFRUTI VERDE VALE LTDA', 'VERDE VALE', 'J', '90.123.456/0001-73', '13.123.456-7',
   'AV. HISTORIADOR RUBENS DE MENDONÇA', '1250', 'BOSQUE DA SAÚDE', 'CUIABÁ', 'MT', '78050-000', '-15.5784', '-56.0791',
   'verdevale@email.com', 'DONA CIDA', 'A', 1112, 5, 1, 1, 4, NULL),
  (113, 'SUPERMERCADOS IRMÃOS GONÇALVES LTDA', 'IRMÃOS GONÇALVES', 'J', '01.234.567/0001-84', '255.123.456',
   'RODOVIA SC-401', 'KM 5', 'SACO GRANDE', 'FLORIANÓPOLIS', 'SC', '88032-005', '-27.5530', '-48.4994',
   'compras@irmaosgoncalves.com.br', 'EDSON', 'A', 1113, 3, 2, 2, 1, NULL),
  (114, 'CHURRASCARIA FOGO DE CHÃO RIBEIRÃO LTDA', 'FOGO DE CHÃO', 'J', '11.234.567/0001-05', '582.111.222.113',
   'AV. PRESIDENTE VARGAS', '2121', 'JARDIM CALIFÓRNIA', 'RIBEIRÃO PRETO', 'SP', '14020-260', '-21.2000', '-47.8000',
   'compras@fogodechao.com.br', 'GAÚCHO', 'A', 1114, 2, 3, 3, 2, NULL),
  (115, 'EMPÓRIO SANTA LUZIA LTDA', 'SANTA LUZIA', 'J', '21.345.678/0001-16', '110.555.666.119',
   'ALAMEDA LORENA DOS JARDINS PAULISTANOS E ADJACÊNCIAS DO BAIRRO', '1471', 'JARDIM PAULISTA', 'SÃO PAULO', 'SP', '01424-001', '-23.5672', '-46.6656',
   'compras@santaluzia.com.br', 'CLÁUDIA', 'A', 1115, 1, 1, 1, 1, NULL),
  (116, 'LANCHONETE DO ZÉ LTDA ME', 'DO ZÉ', 'J', '31.456.789/0001-27', '702.123456.00-90',
   'AV. JOÃO NAVES DE ÁVILA', '77', 'SANTA MÔNICA', 'UBERLÂNDIA', 'MG', '38408-100', NULL, NULL,
   NULL, 'ZÉ', 'I', 1116, NULL, 3, 3, 3, NULL),
  (117, 'ARMAZÉM PARAÍBA LTDA', 'ARMAZÉM PARAÍBA', 'J', '12345678000276', '77.123.456',
   'RUA URUGUAIANA', '10', 'CENTRO', 'RIO DE JANEIRO', 'RJ', '20050-090', '-22.9035', '-43.1790',
   'armazem@paraiba.com.br', 'SEU JOSÉ', 'A', 1117, NULL, 2, 2, 2, NULL),
  (118, 'COOPERATIVA AGRÍCOLA DOS PRODUTORES DE MINAS GERAIS LTDA', 'COOPERMINAS', 'J', '41.567.890/0001-38', '062.987654.00-11',
   'RUA DOS GUAJAJARAS', '40', 'CENTRO', 'BELO HORIZONTE', 'MG', '30180-100', '-19.9200', '-43.9400',
   'coop@cooperminas.coop.br', 'SR. GERALDO', 'A', 1118, NULL, 2, 2, 3, NULL),
  (119, 'ANTÔNIO CARLOS DE OLIVEIRA', 'TONHO', 'F', '456.789.123-45', NULL,
   'TRAVESSA DO OUVIDOR', '12', 'CENTRO', 'RIO DE JANEIRO', 'RJ', '20040-040', NULL, NULL,
   NULL, NULL, 'A', 1119, NULL, 1, 1, 2, NULL),
  (120, 'BAR E RESTAURANTE BOTECO 100% LTDA', 'BOTECO 100%', 'J', '51.678.901/0001-49', '0234567-89',
   'RUA DO BOM JESUS', '183', 'RECIFE ANTIGO', 'RECIFE', 'PE', '50030-170', '-8.0631', '-34.8711',
   'boteco@boteco100.com.br', 'NETO', 'A', 1120, 4, 3, 3, 3, NULL);

-- Delivery places: three for customer 107, one abroad with the state typed in lower case, one
-- without state.
INSERT INTO norva_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao, endereco, numero, bairro,
                                     cidade, uf, cep, latitude, longitude) VALUES
  (201, 107, 'FILIAL PITUBA', 'AV. PAULO VI', '1200', 'PITUBA', 'SALVADOR', 'BA', '41810-001', '-12.9990', '-38.4560'),
  (202, 107, 'FILIAL FEIRA DE SANTANA', 'AV. GETÚLIO VARGAS', '500', 'CENTRO', 'FEIRA DE SANTANA', 'BA', '44001-525', '-12.2664', '-38.9663'),
  (203, 107, 'CENTRO DE DISTRIBUIÇÃO LAURO', 'ESTRADA DO COCO', 'KM 3', 'VILAS DO ATLÂNTICO', 'LAURO DE FREITAS', 'BA', '42700-000', NULL, NULL),
  (204, 101, 'FILIAL URUGUAI', 'RUTA 1', 'KM 20', 'CENTRO', 'MONTEVIDEO', 'ex', NULL, NULL, NULL),
  (205, 105, 'DEPÓSITO', 'RUA SEM NOME', NULL, NULL, 'CURITIBA', NULL, '81000-000', NULL, NULL),
  (206, 102, 'LOJA 2 - DUNLOP', 'AV. JOHN BOYD DUNLOP', '3900', 'JARDIM IPAUSSURAMA', 'CAMPINAS', 'SP', '13060-904', '-22.9260', '-47.1150');

-- The company's own supplier record carries its tax number (toll postings need it).
INSERT INTO norva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) VALUES
  (1, 9003, 'FRIGORÍFICO BOM CORTE LTDA'),
  (2, 9101, 'AUTO POSTO RODOVIA BR-116 LTDA');

INSERT INTO norva_ven.transportadora (sequencial_transportadora, id_entidade, razao_social) VALUES
  (1, 2001, 'TRANSPORTES RÁPIDO NORTE LTDA'),
  (2, 2002, 'LOGÍSTICA FRIO SUL LTDA');

INSERT INTO norva_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES
  (1, 'PAULO ROBERTO DA SILVA', 3001),
  (2, 'MARCOS ANTÔNIO PEREIRA', 3002);
