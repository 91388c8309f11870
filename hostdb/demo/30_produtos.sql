-- Demo products with their families, groups and materials. Group codes repeat across families
-- (group 2 and group 5 exist in families 1 and 3); one group is inactive.

INSERT INTO norva_mat.familia (codigo_familia, nome) VALUES
  (1, 'CARNES'),
  (2, 'LATICÍNIOS'),
  (3, 'BEBIDAS'),
  (4, 'MERCEARIA');

INSERT INTO norva_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) VALUES
  (1, 1, 'BOVINOS', 1),
  (1, 2, 'SUÍNOS', 1),
  (1, 5, 'AVES', 1),
  (2, 1, 'QUEIJOS', 1),
  (2, 2, 'IOGURTES', 1),
  (2, 3, 'MANTEIGAS', 0),
  (3, 2, 'REFRIGERANTES', 1),
  (3, 5, 'ÁGUAS MINERAIS', 1),
  (4, 1, 'GRÃOS E CEREAIS', 1);

INSERT INTO norva_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) VALUES
  (3001, 'PICANHA BOVINA', 1, 1),
  (3002, 'ALCATRA BOVINA', 1, 1),
  (3003, 'CONTRA FILÉ BOVINO', 1, 1),
  (3004, 'LINGUIÇA TOSCANA', 1, 2),
  (3005, 'BACON', 1, 2),
  (3006, 'FRANGO INTEIRO', 1, 5),
  (3007, 'FILÉ DE PEITO DE FRANGO', 1, 5),
  (3008, 'QUEIJO MUSSARELA', 2, 1),
  (3009, 'QUEIJO PRATO', 2, 1),
  (3010, 'IOGURTE NATURAL', 2, 2),
  (3011, 'MANTEIGA', 2, 3),
  (3012, 'REFRIGERANTE COLA', 3, 2),
  (3013, 'REFRIGERANTE GUARANÁ', 3, 2),
  (3014, 'ÁGUA MINERAL SEM GÁS', 3, 5),
  (3015, 'ÁGUA MINERAL COM GÁS', 3, 5),
  (3016, 'ARROZ', 4, 1),
  (3017, 'FEIJÃO', 4, 1),
  (3018, 'AÇÚCAR', 4, 1);

-- Unit of measure 'KG' products are sold by weight; the others by unit, box or bundle. The weight
-- unit (CODIGO_UNIDADE_PESO, else CODIGO_UNIDADE_MEDIDA) is 'KG' for some unit products and not for
-- others; a few products have no weights or no box quantity. SITUACAO 1 is inactive.
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material,
                               codigo_unidade_medida, codigo_unidade_peso, unidade_medida_indea,
                               quantidade_caixa, peso_bruto, peso_liquido, preco_venda, situacao, id_integracao_ravex) VALUES
  (1, '1001', 'PICANHA BOVINA RESFRIADA', 10, 3001, 'KG', 'KG', 'KG', 1, 1.05, 1.0, 69.90, 0, NULL),
  (2, '1002', 'ALCATRA BOVINA EM PEÇA', 10, 3002, 'KG', NULL, 'KG', 1, 5.2, 5.0, 42.50, 0, NULL),
  (3, '1003', 'CONTRA FILÉ BOVINO MATURADO 1KG', 10, 3003, 'UN', 'KG', 'UN', 12, 1.1, 1.0, 59.90, 0, 'RVX-PRD-3'),
  (4, '1101', 'LINGUIÇA TOSCANA SUÍNA CX 5KG', 11, 3004, 'CX', 'KG', 'CX', 120, 5.3, 5.0, 18.90, 0, NULL),
  (5, '1102', 'BACON EM CUBOS 1KG', 11, 3005, 'UN', 'UN', 'UN', 10, 1.05, 1.0, 32.00, 0, NULL),
  (6, '1501', 'FRANGO INTEIRO CONGELADO', 15, 3006, 'KG', 'KG', 'KG', 1, 2.6, 2.5, 12.90, 0, NULL),
  (7, '1502', 'FILÉ DE PEITO DE FRANGO 1KG', 15, 3007, 'UN', NULL, 'UN', 10, NULL, NULL, 22.90, 0, NULL),
  (8, '2101', 'QUEIJO MUSSARELA EM PEÇA', 21, 3008, 'KG', 'KG', 'KG', 1, 4.1, 4.0, 38.00, 0, NULL),
  (9, '2102', 'QUEIJO PRATO FATIADO 150G', 21, 3009, 'UN', 'G', 'UN', 24, 0.16, 0.15, 8.50, 0, NULL),
  (10, '2201', 'IOGURTE NATURAL INTEGRAL 170G', 22, 3010, 'UN', 'KG', 'UN', 24, 0.18, 0.17, 3.20, 0, NULL),
  (11, '2301', 'MANTEIGA COM SAL 200G', 23, 3011, 'UN', 'KG', 'UN', 20, 0.21, 0.2, 11.90, 1, NULL),
  (12, '3201', 'REFRIGERANTE COLA PET 2L', 32, 3012, 'UN', 'UN', 'UN', 6, 2.1, 2.0, 8.99, 0, NULL),
  (13, '3202', 'REFRIGERANTE GUARANÁ LATA 350ML', 32, 3013, 'UN', 'UN', 'UN', 12, 0.37, 0.35, 3.49, 0, NULL),
  (14, '3501', 'ÁGUA MINERAL SEM GÁS 500ML', 35, 3014, 'UN', 'UN', 'UN', 12, 0.52, 0.5, 1.99, 0, NULL),
  (15, '3502', 'ÁGUA MINERAL COM GÁS 1,5L', 35, 3015, 'UN', 'UN', 'UN', 6, 1.55, 1.5, 3.99, 1, NULL),
  (16, '4101', 'ARROZ BRANCO TIPO 1 5KG', 41, 3016, 'FD', 'KG', 'FD', 6, 5.05, 5.0, 27.90, 0, NULL),
  (17, '4102', 'FEIJÃO CARIOCA TIPO 1 1KG', 41, 3017, 'FD', 'KG', 'FD', 10, 1.02, 1.0, 8.79, 0, NULL),
  (18, '4103', 'AÇÚCAR CRISTAL 5KG', 41, 3018, 'FD', 'KG', 'FD', NULL, NULL, NULL, 21.50, 0, NULL);
