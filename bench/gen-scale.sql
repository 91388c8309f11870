-- Scale data for the benchmarks, loaded by bench/gen-scale into a database made with
-- `hostdb/instance create NAME --empty`. Every statement is set-based; every value derives from a row
-- number, a salt and the seed, so the same options always give the same rows.
--
-- psql variables: orders, customers, products, vehicles, days, seed, end_date (YYYY-MM-DD),
-- export_root (folder under which each company gets its export folder).

\set ON_ERROR_STOP on
SET client_min_messages = warning;
SET datestyle = 'ISO, DMY';

-- random() is not used below, but a fixed seed keeps any later use of it repeatable too.
SELECT setseed(((:seed % 2000) - 1000) / 1000.0) \g /dev/null

-- h: a non-negative 63-bit hash of (row number, salt) under the seed; u: the same as a fraction in [0, 1).
SELECT format($f$CREATE FUNCTION pg_temp.h(k bigint, salt integer) RETURNS bigint
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS 'SELECT hashint8extended(k, %s::bigint * 1000 + salt) & 9223372036854775807'$f$, :seed) \gexec
CREATE FUNCTION pg_temp.u(k bigint, salt integer) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS 'SELECT pg_temp.h(k, salt)::double precision / 9223372036854775808.0';
-- One element of a text array chosen by the hash.
CREATE FUNCTION pg_temp.pick(k bigint, salt integer, choices text[]) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS 'SELECT choices[1 + (pg_temp.h(k, salt) % cardinality(choices))::integer]';
-- n decimal digits.
CREATE FUNCTION pg_temp.digits(k bigint, salt integer, n integer) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS 'SELECT lpad((pg_temp.h(k, salt) % (10::numeric ^ n)::bigint)::text, n, ''0'')';

\echo reference rows

INSERT INTO norva.config_norva (id_config, nome_instalacao, versao_banco, casas_decimais_quantidade,
                                casas_decimais_valor, contabilizacao_online, dias_validade_cache_sefaz, email_suporte)
VALUES (1, 'NORVA - BASE DE ESCALA', '15.0.0', 3, 2, 0, 1, 'suporte@norva.example');

\ir ../hostdb/demo/05_estados.sql

-- Cities by weight: the first ones get most customers. The last one is abroad.
CREATE TEMP TABLE bench_cidade (
    id integer PRIMARY KEY, ibge varchar(7), uf varchar(2), nome varchar(60), lat numeric, lon numeric, cep integer);
INSERT INTO bench_cidade (id, ibge, uf, nome, lat, lon, cep) VALUES
  (1, '3550308', 'SP', 'SÃO PAULO', -23.5505, -46.6333, 1000),
  (2, '3509502', 'SP', 'CAMPINAS', -22.9056, -47.0608, 13000),
  (3, '4106902', 'PR', 'CURITIBA', -25.4284, -49.2733, 80000),
  (4, '3304557', 'RJ', 'RIO DE JANEIRO', -22.9068, -43.1729, 20000),
  (5, '3106200', 'MG', 'BELO HORIZONTE', -19.9167, -43.9345, 30000),
  (6, '4314902', 'RS', 'PORTO ALEGRE', -30.0346, -51.2177, 90000),
  (7, '3543402', 'SP', 'RIBEIRÃO PRETO', -21.1775, -47.8103, 14000),
  (8, '4113700', 'PR', 'LONDRINA', -23.3045, -51.1696, 86000),
  (9, '4115200', 'PR', 'MARINGÁ', -23.4210, -51.9331, 87000),
  (10, '4205407', 'SC', 'FLORIANÓPOLIS', -27.5954, -48.5480, 88000),
  (11, '4209102', 'SC', 'JOINVILLE', -26.3045, -48.8487, 89200),
  (12, '3548708', 'SP', 'SÃO BERNARDO DO CAMPO', -23.6914, -46.5646, 9600),
  (13, '3518800', 'SP', 'GUARULHOS', -23.4543, -46.5337, 7000),
  (14, '3552205', 'SP', 'SOROCABA', -23.5015, -47.4526, 18000),
  (15, '3170206', 'MG', 'UBERLÂNDIA', -18.9186, -48.2772, 38400),
  (16, '3136702', 'MG', 'JUIZ DE FORA', -21.7642, -43.3503, 36000),
  (17, '3303302', 'RJ', 'NITERÓI', -22.8832, -43.1034, 24000),
  (18, '4305108', 'RS', 'CAXIAS DO SUL', -29.1634, -51.1797, 95000),
  (19, '4104808', 'PR', 'CASCAVEL', -24.9573, -53.4590, 85800),
  (20, '4119905', 'PR', 'PONTA GROSSA', -25.0916, -50.1668, 84000),
  (21, '5208707', 'GO', 'GOIÂNIA', -16.6869, -49.2648, 74000),
  (22, '5300108', 'DF', 'BRASÍLIA', -15.7939, -47.8828, 70000),
  (23, '5103403', 'MT', 'CUIABÁ', -15.6014, -56.0979, 78000),
  (24, '5002704', 'MS', 'CAMPO GRANDE', -20.4697, -54.6201, 79000),
  (25, '2927408', 'BA', 'SALVADOR', -12.9714, -38.5014, 40000),
  (26, '2910800', 'BA', 'FEIRA DE SANTANA', -12.2664, -38.9663, 44000),
  (27, '2611606', 'PE', 'RECIFE', -8.0476, -34.8770, 50000),
  (28, '2304400', 'CE', 'FORTALEZA', -3.7319, -38.5267, 60000),
  (29, '3205309', 'ES', 'VITÓRIA', -20.3155, -40.3128, 29000),
  (30, '1501402', 'PA', 'BELÉM', -1.4558, -48.4902, 66000),
  (31, '1302603', 'AM', 'MANAUS', -3.1190, -60.0217, 69000),
  (32, '2111300', 'MA', 'SÃO LUÍS', -2.5307, -44.3068, 65000),
  (33, '2507507', 'PB', 'JOÃO PESSOA', -7.1195, -34.8450, 58000),
  (34, '2408102', 'RN', 'NATAL', -5.7945, -35.2110, 59000),
  (35, '2211001', 'PI', 'TERESINA', -5.0920, -42.8038, 64000),
  (36, '2704302', 'AL', 'MACEIÓ', -9.6658, -35.7353, 57000),
  (37, '2800308', 'SE', 'ARACAJU', -10.9472, -37.0731, 49000),
  (38, '1721000', 'TO', 'PALMAS', -10.2491, -48.3243, 77000),
  (39, '1100205', 'RO', 'PORTO VELHO', -8.7612, -63.9004, 76800),
  (40, '0000000', 'EX', 'BUENOS AIRES', -34.6037, -58.3816, NULL);

INSERT INTO norva_fin.cidade (sequencial_cidade, codigo_municipio_ibge, uf, descricao)
SELECT id, ibge, uf, nome FROM bench_cidade WHERE uf <> 'EX';

INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, endereco, cidade, uf) VALUES
  (1, 'NORVA ALIMENTOS LTDA', 'NORVA ALIMENTOS', '11222333000181', '110222333114', 'AV. DAS NAÇÕES UNIDAS, 12901', 'SÃO PAULO', 'SP'),
  (3, 'FRIGORÍFICO BOM CORTE LTDA', 'BOM CORTE', '33444555000102', '9033444555', 'RODOVIA BR-277, KM 12', 'CURITIBA', 'PR');

INSERT INTO norva_fro.grupo_despesa (id_grupo_despesa, descricao) VALUES
  (1, 'DESPESAS DE VIAGEM'), (2, 'COMBUSTÍVEIS E LUBRIFICANTES');
INSERT INTO norva_fro.tipo_despesa (sequencial_tipo_despesa, descricao, id_grupo_despesa, necessita_aprovacao) VALUES
  (1, 'PEDÁGIO', 1, 0), (2, 'COMBUSTÍVEL DIESEL S10', 2, 1);
INSERT INTO norva_fro.categoria_viagem (id_categoria_viagem, descricao) VALUES
  (1, 'ENTREGA REGIONAL'), (2, 'TRANSFERÊNCIA ENTRE FILIAIS');

-- Company 1 routes with the generic planner (layout 1), company 3 with PathFind (layout 3) and posts tolls.
INSERT INTO norva_ven.parametros (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp,
                                  roteirizar_pedidos, roteirizar_pedidos_filtro, id_tipo_despesa_pedagio,
                                  id_categoria_viagem, utiliza_monitoramento_viagem, layout_integracao,
                                  usuario_ws_visilog, senha_ws_visilog, frete_padrao) VALUES
  (1, 1, :'export_root' || '/empresa-1', 'F', 'E', NULL, NULL, 0, NULL, NULL, NULL, '0'),
  (3, 3, :'export_root' || '/empresa-3', 'F', 'E', 1, 1, 0, NULL, NULL, NULL, '0');

INSERT INTO norva_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha) VALUES
  (1, '127.0.0.1', 18089, 'NORVA', 'norva.edoc', 'edoc-demo'),
  (3, '127.0.0.1', 18089, 'BOMCORTE', 'bomcorte.edoc', 'edoc-demo');

INSERT INTO norva_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES
  (1, 'GRANDE SÃO PAULO'), (2, 'INTERIOR PAULISTA'), (3, 'SUL'), (4, 'NORDESTE'), (5, 'CENTRO-OESTE');
INSERT INTO norva_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) VALUES
  (1, 'VAREJO', NULL), (2, 'ATACADO', NULL), (3, 'FOOD SERVICE', NULL);
INSERT INTO norva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES
  (1, 'VAR', 'VAREJO'), (2, 'ATACA', 'ATACADISTA'), (3, 'FOODSERVICE', 'FOOD SERVICE');
-- No generated order uses category 2: a dispatch of it would query the SEFAZ service.
INSERT INTO norva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, consulta_sit_cliente_sefaz) VALUES
  (1, 'VENDA NORMAL', 0), (2, 'VENDA COM CONSULTA SEFAZ', 1), (3, 'BONIFICAÇÃO', NULL);

-- The companies' own entities carry their tax numbers: the toll posting finds its supplier by them.
INSERT INTO norva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj) VALUES
  (9001, 'NORVA ALIMENTOS LTDA', 'J', '11222333000181'),
  (9003, 'FRIGORÍFICO BOM CORTE LTDA', 'J', '33444555000102');
INSERT INTO norva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) VALUES
  (1, 9003, 'FRIGORÍFICO BOM CORTE LTDA'), (2, 9001, 'NORVA ALIMENTOS LTDA');

\echo representatives and carriers

INSERT INTO norva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj)
SELECT 1000 + r,
       pg_temp.pick(r, 1, ARRAY['CARLOS', 'ANA PAULA', 'JOÃO BATISTA', 'MÁRCIA', 'JOSÉ ROBERTO', 'FERNANDA', 'ANTÔNIO',
                                'LUCIANA', 'SÉRGIO', 'PATRÍCIA'])
         || ' ' || pg_temp.pick(r, 2, ARRAY['SILVA', 'SOUZA', 'GONÇALVES', 'OLIVEIRA', 'PEREIRA', 'ASSUNÇÃO', 'LIMA'])
         || ' REPRESENTAÇÕES LTDA',
       'J', pg_temp.digits(r, 3, 8) || '0001' || pg_temp.digits(r, 4, 2)
  FROM generate_series(1, 40) r;
-- The last representative has no name (direct sales).
INSERT INTO norva_fin.representante (codigo_representante, razao_social, nome_fantazia, id_entidade)
SELECT r, CASE WHEN r < 40 THEN e.nome END, CASE WHEN r < 40 THEN split_part(e.nome, ' REPRESENTAÇÕES', 1) ELSE 'VENDA DIRETA' END,
       CASE WHEN r < 40 THEN e.id_entidade END
  FROM generate_series(1, 40) r
  JOIN norva_ven.entidade e ON e.id_entidade = 1000 + r;

INSERT INTO norva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj)
SELECT 3000 + t, 'TRANSPORTES ' || pg_temp.pick(t, 5, ARRAY['RÁPIDO NORTE', 'FRIO SUL', 'SERRA AZUL', 'ESTRELA', 'PARANÁ',
                                                        'CARGA CERTA', 'RODOVIÁRIO SÃO JOSÉ', 'TRÊS IRMÃOS', 'BOA VIAGEM'])
                     || ' ' || t || ' LTDA',
       'J', pg_temp.digits(t, 6, 8) || '0001' || pg_temp.digits(t, 7, 2)
  FROM generate_series(1, 9) t;
INSERT INTO norva_ven.transportadora (sequencial_transportadora, id_entidade, razao_social)
SELECT t, 3000 + t, e.nome FROM generate_series(1, 9) t JOIN norva_ven.entidade e ON e.id_entidade = 3000 + t;

\echo customers

-- Customers in a staging table first: the entity and the customer share most of the values.
CREATE TEMP TABLE bench_cliente AS
SELECT i,
       100000 + i AS codigo_cliente,
       200000 + i AS id_entidade,
       c.id AS cidade_id, c.uf, c.nome AS cidade, c.lat, c.lon, c.cep AS cep_base,
       CASE WHEN pg_temp.u(i, 11) < 0.12 AND c.uf <> 'EX' THEN 'F' ELSE 'J' END AS tipo_pessoa,
       CASE WHEN pg_temp.h(i, 12) % 4 = 0 THEN 1 + (pg_temp.h(i, 13) % 3)::integer ELSE 0 END AS locais,
       1 + (pg_temp.h(i, 14) % 40)::integer AS representante
  FROM generate_series(1, :customers) i
  -- 1 in 100 customers abroad; the others skewed towards the first cities.
  JOIN bench_cidade c ON c.id = CASE WHEN pg_temp.h(i, 10) % 100 = 0 THEN 40
                                     ELSE 1 + least(38, floor(power(pg_temp.u(i, 15), 2) * 39)::integer) END;
ALTER TABLE bench_cliente ADD COLUMN razao_social varchar(100), ADD COLUMN cgc varchar(18);
UPDATE bench_cliente SET
  razao_social = CASE WHEN tipo_pessoa = 'F' THEN
                   pg_temp.pick(i, 16, ARRAY['MARIA', 'JOSÉ', 'JOÃO', 'ANTÔNIO', 'FRANCISCA', 'LUÍS', 'CONCEIÇÃO', 'SEBASTIÃO'])
                   || ' ' || pg_temp.pick(i, 17, ARRAY['DA SILVA', 'DE SOUZA', 'GONÇALVES', 'DE ASSUNÇÃO', 'ARAÚJO', 'CONCEIÇÃO'])
                   || ' ' || i
                 ELSE
                   pg_temp.pick(i, 18, ARRAY['SUPERMERCADO', 'MERCEARIA', 'PADARIA', 'RESTAURANTE', 'ATACADÃO', 'DISTRIBUIDORA',
                                             'EMPÓRIO', 'AÇOUGUE', 'LANCHONETE', 'CHURRASCARIA', 'HORTIFRUTI', 'CONVENIÊNCIA'])
                   || ' ' || pg_temp.pick(i, 19, ARRAY['SÃO JOÃO', 'BOA ESPERANÇA', 'ÇAÇULA', 'IRMÃOS GONÇALVES', 'DO ZÉ',
                                                       'SABOR & ARTE', 'PÃO DOURADO', 'ÓTIMA', 'VALE VERDE', 'SANTA LUZIA',
                                                       'BOM PREÇO', 'DOIS IRMÃOS', 'NOSSA SENHORA APARECIDA'])
                   || ' ' || i || pg_temp.pick(i, 20, ARRAY[' LTDA', ' LTDA ME', ' S/A', ' EIRELI', ' (MATRIZ)'])
                 END,
  cgc = CASE WHEN uf = 'EX' THEN NULL
             WHEN tipo_pessoa = 'F' THEN
               substr(pg_temp.digits(i, 21, 11), 1, 3) || '.' || substr(pg_temp.digits(i, 21, 11), 4, 3) || '.'
               || substr(pg_temp.digits(i, 21, 11), 7, 3) || '-' || substr(pg_temp.digits(i, 21, 11), 10, 2)
             WHEN i % 50 = 0 THEN pg_temp.digits(i, 22, 8) || '0001' || pg_temp.digits(i, 23, 2)
             ELSE substr(pg_temp.digits(i, 22, 8), 1, 2) || '.' || substr(pg_temp.digits(i, 22, 8), 3, 3) || '.'
               || substr(pg_temp.digits(i, 22, 8), 6, 3) || '/0001-' || pg_temp.digits(i, 23, 2)
        END;

INSERT INTO norva_ven.entidade (id_entidade, nome, tipo_pessoa, cpf_cnpj)
SELECT id_entidade, razao_social, tipo_pessoa, cgc FROM bench_cliente;

INSERT INTO norva_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual,
                               endereco, numero, bairro, cidade, uf, cep, latitude, longitude, e_mail, contato,
                               situacao, id_entidade, sequencial_regiao_venda, sequencial_tipo_cliente,
                               id_tipo_cadastro, codigo_representante, id_integracao_ravex)
SELECT b.codigo_cliente,
       b.razao_social,
       substr(regexp_replace(b.razao_social, ' (LTDA ME|LTDA|S/A|EIRELI|\(MATRIZ\))$', ''), 1, 100),
       b.tipo_pessoa,
       b.cgc,
       CASE WHEN b.tipo_pessoa = 'J' AND b.uf <> 'EX' THEN pg_temp.digits(b.i, 30, 3) || '.' || pg_temp.digits(b.i, 31, 3)
                                                      || '.' || pg_temp.digits(b.i, 32, 3) END,
       pg_temp.pick(b.i, 33, ARRAY['RUA', 'AV.', 'AVENIDA', 'TRAVESSA', 'ALAMEDA', 'RODOVIA', 'ESTRADA'])
         || ' ' || pg_temp.pick(b.i, 34, ARRAY['DAS NAÇÕES', 'SÃO JOÃO', 'BRASIL', 'XV DE NOVEMBRO', 'GETÚLIO VARGAS',
                                               'DOM PEDRO II', 'DAS ACÁCIAS', 'CONSELHEIRO LAFAIETE', 'MARECHAL DEODORO',
                                               'DOS BANDEIRANTES', 'JOSÉ BONIFÁCIO', 'PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA']),
       CASE WHEN pg_temp.h(b.i, 35) % 20 = 0 THEN NULL
            WHEN pg_temp.h(b.i, 35) % 20 = 1 THEN 'S/N'
            WHEN pg_temp.h(b.i, 35) % 20 = 2 THEN 'KM ' || (pg_temp.h(b.i, 36) % 300)
            ELSE (1 + pg_temp.h(b.i, 36) % 4000)::text END,
       pg_temp.pick(b.i, 37, ARRAY['CENTRO', 'JARDIM AMÉRICA', 'VILA MARIANA', 'BOA VISTA', 'SANTA MÔNICA', 'ÁGUA VERDE',
                                   'DISTRITO INDUSTRIAL', 'SÃO CRISTÓVÃO', 'BELA VISTA', 'JARDIM PAULISTA']),
       b.cidade,
       b.uf,
       CASE WHEN b.cep_base IS NOT NULL THEN lpad((b.cep_base + pg_temp.h(b.i, 38) % 900)::text, 5, '0') || '-'
                                             || pg_temp.digits(b.i, 39, 3) END,
       CASE WHEN pg_temp.h(b.i, 40) % 5 <> 0 THEN round((b.lat + (pg_temp.u(b.i, 41) - 0.5) * 0.3)::numeric, 4)::text END,
       CASE WHEN pg_temp.h(b.i, 40) % 5 <> 0 THEN round((b.lon + (pg_temp.u(b.i, 42) - 0.5) * 0.3)::numeric, 4)::text END,
       CASE WHEN pg_temp.h(b.i, 43) % 10 < 7 THEN 'compras' || b.i || '@cliente.example' END,
       pg_temp.pick(b.i, 44, ARRAY['RENATA', 'SEU ANTÔNIO', 'GILSON', 'DONA CIDA', 'FERNANDA', 'JOSÉ CARLOS', NULL]),
       CASE WHEN pg_temp.h(b.i, 45) % 50 = 0 THEN 'I' ELSE 'A' END,
       b.id_entidade,
       CASE WHEN pg_temp.h(b.i, 46) % 10 = 0 THEN NULL ELSE 1 + (pg_temp.h(b.i, 46) % 5)::integer END,
       1 + (pg_temp.h(b.i, 47) % 3)::integer,
       1 + (pg_temp.h(b.i, 48) % 3)::integer,
       b.representante,
       NULL
  FROM bench_cliente b;

-- Telephones: a main business line for most, a fax or a mobile for some, nothing for a few.
INSERT INTO norva_ven.entidade_telefone (id_entidade_telefone, id_entidade, tipo, ddd, numero, principal)
SELECT 3 * b.i + t.n, b.id_entidade, t.tipo,
       CASE WHEN pg_temp.h(b.i, 50 + t.n) % 30 = 0 THEN NULL ELSE (11 + pg_temp.h(b.i, 53) % 88)::text END,
       CASE WHEN t.tipo = 'M' THEN '9' || pg_temp.digits(b.i, 54 + t.n, 4) || '-' || pg_temp.digits(b.i, 57 + t.n, 4)
            ELSE pg_temp.digits(b.i, 54 + t.n, 4) || '-' || pg_temp.digits(b.i, 57 + t.n, 4) END,
       CASE WHEN t.n = 0 THEN 1 ELSE 0 END
  FROM bench_cliente b
  CROSS JOIN (VALUES (0, 'C'), (1, 'F'), (2, 'M')) t(n, tipo)
 WHERE (t.n = 0 AND pg_temp.h(b.i, 60) % 10 <> 0)
    OR (t.n = 1 AND pg_temp.h(b.i, 61) % 10 < 3)
    OR (t.n = 2 AND pg_temp.h(b.i, 62) % 10 < 2);

-- Delivery places: a quarter of the customers have one to three, in a city of their own state; a few
-- are abroad (state typed 'ex') or have no state.
INSERT INTO norva_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao, endereco, numero, bairro,
                                     cidade, uf, cep, latitude, longitude)
SELECT b.codigo_cliente * 10 + j,
       b.codigo_cliente,
       pg_temp.pick(b.i * 10 + j, 70, ARRAY['FILIAL', 'DEPÓSITO', 'LOJA', 'CENTRO DE DISTRIBUIÇÃO', 'ENTREPOSTO']) || ' ' || j,
       pg_temp.pick(b.i * 10 + j, 71, ARRAY['RUA', 'AV.', 'ESTRADA'])
         || ' ' || pg_temp.pick(b.i * 10 + j, 72, ARRAY['DO COMÉRCIO', 'SÃO PAULO', 'DAS INDÚSTRIAS', 'PAULO VI', 'DO CAFÉ']),
       CASE WHEN pg_temp.h(b.i * 10 + j, 73) % 10 = 0 THEN NULL ELSE (1 + pg_temp.h(b.i * 10 + j, 74) % 3000)::text END,
       pg_temp.pick(b.i * 10 + j, 75, ARRAY['CENTRO', 'PITUBA', 'DISTRITO INDUSTRIAL', 'VILA NOVA', 'JARDIM EUROPA']),
       c.nome,
       CASE WHEN pg_temp.h(b.i * 10 + j, 76) % 200 = 0 THEN 'ex'
            WHEN pg_temp.h(b.i * 10 + j, 76) % 200 = 1 THEN NULL
            ELSE c.uf END,
       CASE WHEN c.cep IS NOT NULL THEN lpad((c.cep + pg_temp.h(b.i * 10 + j, 77) % 900)::text, 5, '0') || '-000' END,
       CASE WHEN pg_temp.h(b.i * 10 + j, 78) % 4 <> 0 THEN round((c.lat + (pg_temp.u(b.i * 10 + j, 79) - 0.5) * 0.3)::numeric, 4)::text END,
       CASE WHEN pg_temp.h(b.i * 10 + j, 78) % 4 <> 0 THEN round((c.lon + (pg_temp.u(b.i * 10 + j, 80) - 0.5) * 0.3)::numeric, 4)::text END
  FROM bench_cliente b
  CROSS JOIN LATERAL generate_series(1, b.locais) j
  JOIN LATERAL (SELECT * FROM bench_cidade x
                 WHERE x.uf = b.uf OR b.uf = 'EX'
                 ORDER BY pg_temp.h(b.i * 10 + j + x.id, 81) LIMIT 1) c ON true;

\echo products

INSERT INTO norva_mat.familia (codigo_familia, nome) VALUES
  (1, 'CARNES'), (2, 'LATICÍNIOS'), (3, 'BEBIDAS'), (4, 'MERCEARIA'), (5, 'HORTIFRUTI'), (6, 'CONGELADOS'),
  (7, 'LIMPEZA'), (8, 'HIGIENE');
INSERT INTO norva_mat.grupo (codigo_familia, codigo_grupo, nome, ativo)
SELECT f, g, (SELECT nome FROM norva_mat.familia WHERE codigo_familia = f) || ' - LINHA ' || g,
       CASE WHEN f = 2 AND g = 4 THEN 0 ELSE 1 END
  FROM generate_series(1, 8) f CROSS JOIN generate_series(1, 4) g;

CREATE TEMP TABLE bench_produto AS
SELECT p,
       1 + (pg_temp.h(p, 90) % 8)::integer AS familia,
       1 + (pg_temp.h(p, 91) % 4)::integer AS grupo
  FROM generate_series(1, :products) p;
ALTER TABLE bench_produto ADD COLUMN descricao varchar(120), ADD COLUMN unidade varchar(3);
UPDATE bench_produto SET
  descricao = (ARRAY['PICANHA', 'ALCATRA', 'QUEIJO MUSSARELA', 'IOGURTE NATURAL',
                     'REFRIGERANTE GUARANÁ', 'ÁGUA MINERAL', 'ARROZ BRANCO', 'FEIJÃO CARIOCA', 'TOMATE', 'BATATA',
                     'PÃO DE QUEIJO', 'LASANHA', 'DETERGENTE', 'SABÃO EM PÓ', 'SABONETE', 'CREME DENTAL'])
                [1 + (familia - 1) * 2 + (pg_temp.h(p, 92) % 2)::integer]
              || ' ' || pg_temp.pick(p, 93, ARRAY['TIPO 1', 'PREMIUM', 'TRADICIONAL', 'LIGHT', 'ORGÂNICO', 'ESPECIAL', 'SELEÇÃO'])
              || ' ' || pg_temp.pick(p, 94, ARRAY['1KG', '500G', '5KG', 'CX 12UN', 'FD 6UN', '2L', '350ML', 'PEÇA', 'BANDEJA'])
              || ' ' || p,
  unidade = CASE WHEN familia IN (1, 5) AND pg_temp.h(p, 95) % 10 < 6 THEN 'KG'
                 ELSE pg_temp.pick(p, 96, ARRAY['UN', 'UN', 'CX', 'FD', 'PC']) END;

INSERT INTO norva_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo)
SELECT 100000 + p, descricao, familia, grupo FROM bench_produto;

-- Sold by weight ('KG') or by unit; the weight unit is KG for most, missing or another unit for some;
-- a few products lack weights or a box quantity; 3 in 100 are inactive.
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material,
                               codigo_unidade_medida, codigo_unidade_peso, unidade_medida_indea,
                               quantidade_caixa, peso_bruto, peso_liquido, preco_venda, situacao, id_integracao_ravex)
SELECT b.p,
       (10000 + b.p)::text,
       b.descricao,
       b.familia * 10 + b.grupo,
       100000 + b.p,
       b.unidade,
       CASE WHEN pg_temp.h(b.p, 97) % 10 < 7 THEN 'KG' WHEN pg_temp.h(b.p, 97) % 10 < 9 THEN NULL ELSE 'G' END,
       b.unidade,
       CASE WHEN pg_temp.h(b.p, 98) % 30 = 0 THEN NULL
            ELSE (ARRAY[1, 6, 10, 12, 20, 24, 120])[1 + (pg_temp.h(b.p, 99) % 7)::integer] END,
       CASE WHEN pg_temp.h(b.p, 100) % 50 = 0 THEN NULL ELSE w.liquido * 1.05 END,
       CASE WHEN pg_temp.h(b.p, 100) % 50 = 0 THEN NULL ELSE w.liquido END,
       round((1.99 + pg_temp.u(b.p, 101) * 150)::numeric, 2),
       CASE WHEN pg_temp.h(b.p, 102) % 33 = 0 THEN 1 ELSE 0 END,
       NULL
  FROM bench_produto b
  CROSS JOIN LATERAL (SELECT round((0.15 + pg_temp.u(b.p, 103) * 25)::numeric, 3) AS liquido) w;

\echo fleet

INSERT INTO norva_fro.modelo (codigo_modelo, descricao) VALUES
  (1, 'VW 24.280 CONSTELLATION'), (2, 'MERCEDES-BENZ ACCELO 1016'), (3, 'IVECO DAILY 35S14'), (4, 'VOLVO FH 540');
INSERT INTO norva_fro.denominacao (codigo_denominacao, descricao) VALUES
  (1, 'CAMINHÃO TRUCK'), (2, 'CAMINHÃO TOCO'), (3, 'VAN FRIGORÍFICA'), (4, 'CARRETA');
-- Owner 1 is the company itself; the others are the carriers.
INSERT INTO norva_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf)
SELECT 1, 'FRIGORÍFICO BOM CORTE LTDA', '33444555000102'
UNION ALL
SELECT 1 + t.sequencial_transportadora, t.razao_social, e.cpf_cnpj
  FROM norva_ven.transportadora t JOIN norva_ven.entidade e ON e.id_entidade = t.id_entidade;

INSERT INTO norva_fis.bem (codigo_bem, codigo_empresa, descricao, numero_patrimonio, data_aquisicao, valor_aquisicao)
SELECT v, 3, 'VEÍCULO DA FROTA ' || v, 'PAT-' || lpad(v::text, 5, '0'),
       DATE '2015-01-01' + (pg_temp.h(v, 110) % 3000)::integer, round((150000 + pg_temp.u(v, 111) * 800000)::numeric, 2)
  FROM generate_series(1, :vehicles) v
 WHERE v % 3 = 0;

-- Plates written with a hyphen, with a blank or in the new format without separator; 1 in 20 inactive.
INSERT INTO norva_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_modelo, codigo_proprietario,
                                   codigo_denominacao, codigo_bem, ativo_inativo, capacidade_carga, capacidade_m3,
                                   ano_fabricacao, id_integracao_ravex)
SELECT v,
       CASE pg_temp.h(v, 112) % 10
         WHEN 0 THEN l.letras || substr(l.numero, 1, 1) || chr(65 + (pg_temp.h(v, 113) % 26)::integer) || substr(l.numero, 3, 2)
         WHEN 1 THEN l.letras || ' ' || l.numero
         WHEN 2 THEN l.letras || ' ' || l.numero
         ELSE l.letras || '-' || l.numero END,
       pg_temp.pick(v, 114, ARRAY['PR', 'SP', 'SC', 'RS', 'MG']),
       1 + (pg_temp.h(v, 115) % 4)::integer,
       1 + (pg_temp.h(v, 116) % 10)::integer,
       1 + (pg_temp.h(v, 117) % 4)::integer,
       CASE WHEN v % 3 = 0 THEN v END,
       CASE WHEN pg_temp.h(v, 118) % 20 = 0 THEN 'I' ELSE 'A' END,
       round((3000 + pg_temp.u(v, 119) * 27000)::numeric, 2),
       round((12 + pg_temp.u(v, 120) * 78)::numeric, 2),
       2008 + (pg_temp.h(v, 121) % 17)::integer,
       NULL
  FROM generate_series(1, :vehicles) v
  CROSS JOIN LATERAL (SELECT chr(65 + (v / 676) % 26) || chr(65 + (v / 26) % 26) || chr(65 + v % 26) AS letras,
                             lpad(((v * 7919) % 10000)::text, 4, '0') AS numero) l;

\echo orders

-- Orders spread evenly over the days up to end_date (order numbers grow with the issue date);
-- 97 in 100 belong to company 3. Customers are skewed so that some buy much more than others.
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa,
                              sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, fechado,
                              situacao, situacao_sintegra, data_emissao, data_faturamento, data_entrega,
                              hora_inicial, hora_final, observacao)
SELECT 1000000 + o.k,
       CASE WHEN pg_temp.u(o.k, 200) < 0.03 THEN 1 ELSE 3 END,
       500000 + o.k,
       b.codigo_cliente,
       CASE WHEN pg_temp.h(o.k, 201) % 50 = 0 THEN 100000 + 1 + (pg_temp.h(o.k, 202) % :customers)::integer END,
       CASE WHEN b.locais > 0 AND pg_temp.h(o.k, 203) % 2 = 0
            THEN b.codigo_cliente * 10 + 1 + (pg_temp.h(o.k, 204) % b.locais)::integer END,
       b.representante,
       CASE WHEN pg_temp.h(o.k, 205) % 20 = 0 THEN 3 ELSE 1 END,
       CASE WHEN pg_temp.h(o.k, 206) % 200 = 0 THEN 0 ELSE 1 END,
       o.situacao,
       CASE WHEN pg_temp.h(o.k, 207) % 200 = 0 THEN 'B' WHEN pg_temp.h(o.k, 207) % 10 = 1 THEN 'H' END,
       o.emissao,
       CASE WHEN o.situacao <> 'A' THEN o.emissao + (pg_temp.h(o.k, 208) % 3) * interval '1 day' END,
       CASE WHEN pg_temp.h(o.k, 209) % 30 <> 0 THEN date_trunc('day', o.emissao) + (1 + pg_temp.h(o.k, 210) % 4) * interval '1 day' END,
       CASE WHEN pg_temp.h(o.k, 211) % 7 = 0 THEN 480 END,
       CASE WHEN pg_temp.h(o.k, 211) % 7 = 0 THEN 525 + (pg_temp.h(o.k, 212) % 4) * 15 END,
       CASE WHEN pg_temp.h(o.k, 213) % 4 = 0 THEN
         pg_temp.pick(o.k, 214, ARRAY['ENTREGAR NO PERÍODO DA MANHÃ - RECEBIMENTO PELA DOCA 2', 'LIGAR ANTES DE ENTREGAR',
                                      'NÃO RECEBE AOS SÁBADOS', 'PAGAMENTO NA ENTREGA', 'CONFERIR LACRES'])
       END
  FROM (SELECT k,
               CASE WHEN pg_temp.h(k, 215) % 100 = 0 THEN 'C' WHEN pg_temp.h(k, 215) % 200 = 1 THEN 'R'
                    WHEN pg_temp.h(k, 215) % 100 = 2 THEN 'A' ELSE 'F' END AS situacao,
               CAST(:'end_date' AS date) - (:days - 1) + ((k - 1) * :days / :orders)::integer
                 + (7 + pg_temp.h(k, 216) % 11) * interval '1 hour' + (pg_temp.h(k, 217) % 4) * interval '15 minutes' AS emissao,
               1 + least(:customers - 1, floor(power(pg_temp.u(k, 218), 1.3) * :customers)::integer) AS cliente
          FROM generate_series(1::bigint, :orders) k) o
  JOIN bench_cliente b ON b.i = o.cliente;

\echo companies of the Visilog, Ravex and Roadnet layouts

-- Company 2 routes with Visilog (layout 2), 4 with Ravex (layout 4, monitored through Ravex 'X'), 5 with
-- Roadnet (layout 5). They route only the last 30 days, all pending; the substitute services they talk
-- to listen on the bench ports given to gen-scale.
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, endereco, cidade, uf) VALUES
  (2, 'NORVA DISTRIBUIÇÃO DE BEBIDAS LTDA', 'NORVA BEBIDAS', '22333444000190', '244333444110', 'RUA DR. QUIRINO, 1200', 'CAMPINAS', 'SP'),
  (4, 'LATICÍNIOS SERRA AZUL S/A', 'SERRA AZUL', '44555666000113', '0622445566001', 'AV. AFONSO PENA, 4000', 'BELO HORIZONTE', 'MG'),
  (5, 'ATACADO CENTRO-OESTE LTDA', 'ATACADO CO', '55666777000124', '104556677', 'AV. T-63, 1500', 'GOIÂNIA', 'GO');
INSERT INTO norva_ven.parametros (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp,
                                  roteirizar_pedidos, roteirizar_pedidos_filtro, id_tipo_despesa_pedagio,
                                  id_categoria_viagem, utiliza_monitoramento_viagem, layout_integracao,
                                  usuario_ws_visilog, senha_ws_visilog, frete_padrao) VALUES
  (2, 2, :'export_root' || '/empresa-2', 'F', 'E', NULL, NULL, 0, NULL, 'visilog.norva', 'visilog-demo', '1'),
  (4, 4, :'export_root' || '/empresa-4', 'F', 'E', NULL, 2, 1, 'X', NULL, NULL, NULL),
  (5, 5, :'export_root' || '/empresa-5', 'F', 'E', NULL, NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO norva_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha) VALUES
  (2, '127.0.0.1', 18089, 'NORVA', 'norva.edoc', 'edoc-demo'),
  (4, '127.0.0.1', 18089, 'SERRAAZUL', 'serraazul.edoc', 'edoc-demo'),
  (5, '127.0.0.1', 18089, 'ATACADOCO', 'atacadoco.edoc', 'edoc-demo');
UPDATE norva.config_norva SET endereco_ws_visilog = 'http://127.0.0.1:' || :'visilog_port', conta_ws_visilog = 2002;

-- The Ravex API and the resources of registration and route return, with the substitute's demo login.
INSERT INTO norva_mat.integracao_api (id_integracao_api, nome, dominio, usuario, senha, token, codigo_aplicacao) VALUES
  (3, 'RAVEX', NULL, 'serraazul.ravex', 'ravex-demo', NULL, NULL);
INSERT INTO norva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
SELECT id, 3, nome, 'http://127.0.0.1:' || :'ravex_port' || caminho
  FROM (VALUES (301, 'Authenticate', '/token'),
               (302, 'enviarGrupoReferencia', '/api/grupo-referencia'),
               (303, 'enviarPontoReferencia', '/api/ponto-referencia'),
               (304, 'enviarProdutos', '/api/produto'),
               (305, 'enviarPedido', '/api/pedido'),
               (306, 'enviarItensPedido', '/api/pedido/:id_pedido/itens'),
               (307, 'enviarTipoVeiculo', '/api/tipo-veiculo'),
               (308, 'localizarTransportadora', '/api/transportadora/documento/'),
               (309, 'enviarVeiculo', '/api/veiculo'),
               (310, 'obterRotas', '/api/rota?'),
               (311, 'obterItensRota', '/api/rota/:id_rota/itens'),
               (312, 'cancelarRota', '/api/roteiro/:roteiro_integracao_ravex/cancelar'),
               (313, 'cancelarPedido', '/api/roteiro/:roteiro_integracao_ravex/pedidos/cancelar')) AS r(id, nome, caminho);
UPDATE norva_ven.parametros SET id_api_ravex = 3, id_empresa_ravex = '4001', id_embarcador_ravex = '9004' WHERE codigo_empresa = 4;

-- Fleet types, tares, fleet numbers and wheel types, which the Ravex vehicle registration sends.
INSERT INTO norva_fro.tipo_frota (codigo_tipo, descricao, capacidade_kg, capacidade_m3, id_integracao_ravex) VALUES
  (1, 'TRUCK', 12500.00, 45.50, NULL), (2, 'TOCO', 6000.00, 24.00, NULL), (3, 'VAN', 1500.00, 12.00, NULL);
UPDATE norva_fro.equipamento
   SET codigo_tipo = 1 + codigo_equipamento % 3,
       tara_kg = 3000 + (codigo_equipamento % 40) * 150.5,
       numero_patrimonio = 'FROTA-' || lpad(codigo_equipamento::text, 4, '0'),
       tipo_rodado = (ARRAY['01', '02', '03', '04', '05'])[1 + (codigo_equipamento % 5)::integer];

-- Their orders, numbered after the main ones so that companies 1 and 3 keep the same rows: :layout_orders
-- each for Visilog and Roadnet, a tenth of that for Ravex, spread evenly over the last 30 days.
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa,
                              sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, fechado,
                              situacao, situacao_sintegra, data_emissao, data_faturamento, data_entrega,
                              hora_inicial, hora_final, observacao)
SELECT 1000000 + o.m,
       o.empresa,
       500000 + o.m,
       b.codigo_cliente,
       CASE WHEN pg_temp.h(o.m, 201) % 50 = 0 THEN 100000 + 1 + (pg_temp.h(o.m, 202) % :customers)::integer END,
       CASE WHEN b.locais > 0 AND pg_temp.h(o.m, 203) % 2 = 0
            THEN b.codigo_cliente * 10 + 1 + (pg_temp.h(o.m, 204) % b.locais)::integer END,
       b.representante,
       CASE WHEN pg_temp.h(o.m, 205) % 20 = 0 THEN 3 ELSE 1 END,
       CASE WHEN pg_temp.h(o.m, 206) % 200 = 0 THEN 0 ELSE 1 END,
       o.situacao,
       CASE WHEN pg_temp.h(o.m, 207) % 200 = 0 THEN 'B' WHEN pg_temp.h(o.m, 207) % 10 = 1 THEN 'H' END,
       o.emissao,
       CASE WHEN o.situacao <> 'A' THEN o.emissao + (pg_temp.h(o.m, 208) % 3) * interval '1 day' END,
       CASE WHEN pg_temp.h(o.m, 209) % 30 <> 0 THEN date_trunc('day', o.emissao) + (1 + pg_temp.h(o.m, 210) % 4) * interval '1 day' END,
       CASE WHEN pg_temp.h(o.m, 211) % 7 = 0 THEN 480 END,
       CASE WHEN pg_temp.h(o.m, 211) % 7 = 0 THEN 525 + (pg_temp.h(o.m, 212) % 4) * 15 END,
       CASE WHEN pg_temp.h(o.m, 213) % 4 = 0 THEN
         pg_temp.pick(o.m, 214, ARRAY['ENTREGAR NO PERÍODO DA MANHÃ - RECEBIMENTO PELA DOCA 2', 'LIGAR ANTES DE ENTREGAR',
                                      'NÃO RECEBE AOS SÁBADOS', 'PAGAMENTO NA ENTREGA', 'CONFERIR LACRES'])
       END
  FROM (SELECT :orders + row_number() OVER (ORDER BY l.empresa, l.k) AS m, l.empresa,
               CASE WHEN pg_temp.h(:orders + l.empresa * 1000000 + l.k, 215) % 100 = 0 THEN 'C'
                    WHEN pg_temp.h(:orders + l.empresa * 1000000 + l.k, 215) % 100 = 2 THEN 'A' ELSE 'F' END AS situacao,
               CAST(:'end_date' AS date) - 29 + ((l.k - 1) * 30 / l.total)::integer
                 + (7 + pg_temp.h(l.empresa * 1000000 + l.k, 216) % 11) * interval '1 hour'
                 + (pg_temp.h(l.empresa * 1000000 + l.k, 217) % 4) * interval '15 minutes' AS emissao,
               1 + least(:customers - 1, floor(power(pg_temp.u(l.empresa * 1000000 + l.k, 218), 1.3) * :customers)::integer) AS cliente
          FROM (SELECT e.empresa, k, e.total
                  FROM (VALUES (2, :layout_orders), (4, greatest(1, :layout_orders / 10)), (5, :layout_orders)) AS e(empresa, total)
                  CROSS JOIN LATERAL generate_series(1, e.total) k) l) o
  JOIN bench_cliente b ON b.i = o.cliente;

\echo items

-- 1 to 9 items per order (5 on average), popular products more often. 3 in 100 later items carry a
-- packing label; 1 in 300 orders is labelled completely and so never listed.
INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   quantidade_expedido, quantidade_peso, tipo_unidade_medida, peso_medio_estoque,
                                   expedido, modo_embarque, valor_unitario, rotulo)
SELECT i.pedido * 10 + i.j,
       i.pedido,
       pr.sequencial_produto,
       -- Items weighed in kilograms get fractional quantities.
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN round(i.quantidade * 1.75, 3) ELSE i.quantidade END,
       CASE WHEN i.expedido = 1 THEN
         CASE pg_temp.h(i.m, 302) % 4 WHEN 0 THEN 0 WHEN 1 THEN NULL ELSE greatest(i.quantidade - 1, 1) END
       END,
       CASE WHEN i.expedido = 1 AND pg_temp.h(i.m, 303) % 5 <> 0 THEN
         CASE WHEN pr.codigo_unidade_medida = 'KG' THEN round(i.quantidade * 0.98, 3)
              ELSE round(i.quantidade * coalesce(pr.peso_liquido, 1) * 1.02, 3) END
       END,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       CASE WHEN pg_temp.h(i.m, 304) % 6 <> 0 THEN round(pr.peso_liquido * (1 + (pg_temp.h(i.m, 305) % 5) / 100.0), 4) END,
       i.expedido,
       CASE pg_temp.h(i.m, 306) % 7 WHEN 0 THEN 'B' WHEN 1 THEN 'N' END,
       CASE WHEN pg_temp.h(i.m, 307) % 50 <> 0 THEN pr.preco_venda END,
       CASE WHEN i.rotulado OR (i.j > 1 AND pg_temp.h(i.m, 308) % 33 = 0)
            THEN 'ETQ' || lpad((i.pedido * 10 + i.j)::text, 12, '0') END
  FROM (SELECT p.sequencial_pedido AS pedido, j, p.sequencial_pedido * 10 + j AS m,
               1 + least(:products - 1, floor(power(pg_temp.u(p.sequencial_pedido * 10 + j, 300), 1.5) * :products)::integer) AS produto,
               CASE WHEN pg_temp.h(p.sequencial_pedido * 10 + j, 301) % 7 = 0 THEN 1 ELSE 0 END AS expedido,
               CASE WHEN pg_temp.h(p.sequencial_pedido * 10 + j, 309) % 40 = 0 THEN NULL
                    ELSE 1 + pg_temp.h(p.sequencial_pedido * 10 + j, 310) % 30 END AS quantidade,
               pg_temp.h(p.sequencial_pedido, 311) % 300 = 0 AS rotulado
          FROM norva_ven.pedido p
          CROSS JOIN LATERAL generate_series(1, 1 + (pg_temp.h(p.sequencial_pedido, 312) % 9)::integer) j) i
  JOIN norva_ven.produto pr ON pr.sequencial_produto = i.produto;

\echo routing history

-- Billed orders issued more than 40 days before end_date were sent and routed already: one register
-- row each, one imported return per company and day, manifests of up to 20 orders.
CREATE TEMP TABLE bench_historico AS
SELECT p.sequencial_pedido, p.codigo_empresa, p.situacao, p.data_emissao::date AS dia,
       row_number() OVER (PARTITION BY p.codigo_empresa, p.data_emissao::date ORDER BY p.sequencial_pedido) - 1 AS posicao
  FROM norva_ven.pedido p
 WHERE p.situacao = 'F' AND p.fechado = 1
   AND p.data_emissao < CAST(:'end_date' AS date) - 40;
ALTER TABLE bench_historico ADD COLUMN rota bigint, ADD COLUMN retorno bigint;
UPDATE bench_historico h SET rota = r.rota, retorno = r.retorno
  FROM (SELECT sequencial_pedido,
               dense_rank() OVER (ORDER BY dia, codigo_empresa, posicao / 20) AS rota,
               dense_rank() OVER (ORDER BY dia, codigo_empresa) AS retorno
          FROM bench_historico) r
 WHERE r.sequencial_pedido = h.sequencial_pedido;

INSERT INTO norva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,
                                         situacao_integracao, nome_arquivo)
SELECT h.sequencial_pedido - 1000000, h.sequencial_pedido, h.situacao, 'E',
       CASE h.codigo_empresa
         WHEN 1 THEN 'PED' || to_char(h.dia, 'DDMMYYYY') || '_180000.txt'
         ELSE par.caminho_gravacao_arquivo_exp || '/REMESSA_PEDIDO-' || to_char(h.dia, 'DD-MM-YYYY') || '.txt' END
  FROM bench_historico h
  JOIN norva_ven.parametros par ON par.codigo_empresa = h.codigo_empresa;

INSERT INTO norva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo,
                                            situacao, arquivo, inconsistencias)
SELECT DISTINCT ON (h.retorno) h.retorno, h.codigo_empresa, h.dia + interval '1 day 7 hours',
       'RETORNO_PATHFIND-' || to_char(h.dia, 'DD-MM-YYYY') || '.txt', 'F', NULL, NULL
  FROM bench_historico h
 ORDER BY h.retorno;

INSERT INTO norva_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, codigo_veiculo,
                                tipo_transporte, frete, codigo_modalidade_frete, km_inicial, km_final, valor_pedagio,
                                valor_frete, vale, sobra, despesa_adicional_frete, exportacao, expedido, em_expedicao,
                                possui_romaneio_transbordo, impresso_faturamento, impresso_estoque, nao_possui_bo,
                                nao_possui_cheque, pagar_descarga, pagar_entrega, expedicao_palm, liberado,
                                local_expedicao, usuario_visto)
SELECT 100000 + r.rota, r.codigo_empresa, r.dia + interval '1 day 7 hours', r.dia + interval '1 day 7 hours',
       1 + (r.rota % :vehicles), 'PR', 'E', '0', 0, round((40 + pg_temp.u(r.rota, 400) * 400)::numeric, 1),
       round((pg_temp.u(r.rota, 401) * 60)::numeric, 2), 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'L', 'norva'
  FROM (SELECT DISTINCT rota, codigo_empresa, dia FROM bench_historico) r;

INSERT INTO norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, id_retorno_roteirizador,
                                                   codigo_empresa, placa, ordem_carregamento, sequencial_pedido)
SELECT h.sequencial_pedido - 1000000, h.retorno, h.codigo_empresa, e.numero_placa, 1 + h.posicao % 20, h.sequencial_pedido
  FROM bench_historico h
  JOIN norva_fro.equipamento e ON e.codigo_equipamento = 1 + (h.rota % :vehicles);

-- Order values (sum of the items' quantity times price) and the manifests of the routed ones, in one pass.
UPDATE norva_ven.pedido p
   SET valor = v.valor,
       sequencial_romaneio = CASE WHEN h.rota IS NOT NULL THEN 100000 + h.rota END,
       usuario_inclusao_romaneio = CASE WHEN h.rota IS NOT NULL THEN 'norva' END,
       data_inclusao_romaneio = h.dia + interval '1 day 7 hours',
       ordem_carregamento = CASE WHEN h.rota IS NOT NULL THEN 1 + h.posicao % 20 END
  FROM (SELECT sequencial_pedido,
               sum(round(coalesce(quantidade, 0) * coalesce(valor_unitario, 0), 2)) AS valor
          FROM norva_ven.item_pedido
         GROUP BY sequencial_pedido) v
  LEFT JOIN bench_historico h ON h.sequencial_pedido = v.sequencial_pedido
 WHERE v.sequencial_pedido = p.sequencial_pedido;

-- Sequences continue above every generated key (and never below where they start).
SELECT setval('norva_ven.sq_romaneio', greatest((SELECT coalesce(max(sequencial_romaneio), 0) FROM norva_ven.romaneio), 499999)),
       setval('norva_ven.sq_retorno_roteirizador',
              greatest((SELECT coalesce(max(id_retorno_roteirizador), 0) FROM norva_ven.retorno_roteirizador), 599999)),
       setval('norva_ven.sq_retorno_roteirizador_pedido',
              greatest((SELECT coalesce(max(id_retorno_roteirizador_pedido), 0) FROM norva_ven.retorno_roteirizador_pedido), 699999)),
       setval('norva_ven.sq_pedido_integracao',
              greatest((SELECT coalesce(max(id_pedido_integracao), 0) FROM norva_ven.pedido_integracao), 899999)) \g /dev/null
