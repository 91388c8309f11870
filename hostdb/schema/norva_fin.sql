-- Schema NORVA_FIN: customers and their registers, delivery places, regions, representatives, cities.

CREATE TABLE norva_fin.regiao_venda (
    sequencial_regiao_venda  bigint      NOT NULL PRIMARY KEY,
    nome                     varchar(60) NOT NULL
);

CREATE TABLE norva_fin.representante (
    codigo_representante  bigint       NOT NULL PRIMARY KEY,
    razao_social          varchar(100),
    nome_fantazia         varchar(100),
    id_entidade           bigint,
    ativo                 integer      NOT NULL DEFAULT 1
);

CREATE TABLE norva_fin.tipo_cliente (
    sequencial_tipo_cliente  bigint      NOT NULL PRIMARY KEY,
    descricao                varchar(60) NOT NULL,
    id_integracao_ravex      varchar(50)
);

-- Registration types; their code is the customer channel of the route planners.
CREATE TABLE norva_fin.tipo_cadastro (
    id_tipo_cadastro  bigint      NOT NULL PRIMARY KEY,
    codigo            varchar(20) NOT NULL,
    descricao         varchar(60) NOT NULL
);

CREATE TABLE norva_fin.cidade (
    sequencial_cidade      bigint      NOT NULL PRIMARY KEY,
    codigo_municipio_ibge  varchar(7)  NOT NULL,
    uf                     varchar(2)  NOT NULL,
    descricao              varchar(60) NOT NULL
);
CREATE INDEX cidade_ibge_ix ON norva_fin.cidade (codigo_municipio_ibge, uf);

-- Customers. Address columns hold the billing address; coordinates are kept as typed by the user.
CREATE TABLE norva_fin.cliente (
    codigo_cliente           bigint       NOT NULL PRIMARY KEY,
    razao_social             varchar(100) NOT NULL,
    nome_fantazia            varchar(100),
    tipo_pessoa              varchar(1)   NOT NULL,
    cgc                      varchar(18),
    inscricao_estadual       varchar(20),
    endereco                 varchar(100),
    numero                   varchar(10),
    bairro                   varchar(60),
    cidade                   varchar(60),
    uf                       varchar(2),
    cep                      varchar(10),
    latitude                 varchar(20),
    longitude                varchar(20),
    e_mail                   varchar(200),
    contato                  varchar(60),
    situacao                 varchar(1)   NOT NULL DEFAULT 'A',
    id_entidade              bigint,
    sequencial_regiao_venda  bigint       REFERENCES norva_fin.regiao_venda,
    sequencial_tipo_cliente  bigint       REFERENCES norva_fin.tipo_cliente,
    id_tipo_cadastro         bigint       REFERENCES norva_fin.tipo_cadastro,
    codigo_representante     bigint       REFERENCES norva_fin.representante,
    id_integracao_ravex      varchar(50)
);
CREATE INDEX cliente_entidade_ix ON norva_fin.cliente (id_entidade);

CREATE TABLE norva_fin.local_entrega (
    sequencial_local_entrega  bigint       NOT NULL PRIMARY KEY,
    codigo_cliente            bigint       NOT NULL REFERENCES norva_fin.cliente,
    descricao                 varchar(60)  NOT NULL,
    endereco                  varchar(100),
    numero                    varchar(10),
    bairro                    varchar(60),
    cidade                    varchar(60),
    uf                        varchar(2),
    cep                       varchar(10),
    latitude                  varchar(20),
    longitude                 varchar(20)
);
CREATE INDEX local_entrega_cliente_ix ON norva_fin.local_entrega (codigo_cliente);

-- Customer occurrences (registration queries among them) with the answer attached.
CREATE TABLE norva_fin.ocorrencia_cliente (
    sequencial_ocorrencia_cliente  bigint        NOT NULL PRIMARY KEY,
    codigo_cliente                 bigint        NOT NULL REFERENCES norva_fin.cliente,
    data                           timestamp(0) without time zone NOT NULL,
    tipo_consulta                  varchar(1),
    tipo_ocorrencia                integer,
    historico                      varchar(4000),
    data_criacao                   timestamp(0) without time zone,
    usuario                        varchar(63),
    nome_arquivo                   varchar(100),
    arquivo                        text
);
CREATE INDEX ocorrencia_cliente_cliente_ix ON norva_fin.ocorrencia_cliente (codigo_cliente);

CREATE TABLE norva_fin.historico_bloqueio_cliente (
    id_historico_bloqueio  bigint       NOT NULL PRIMARY KEY,
    data                   timestamp(0) without time zone NOT NULL,
    motivo                 varchar(200),
    tipo                   varchar(1)   NOT NULL,
    codigo_cliente         bigint       NOT NULL REFERENCES norva_fin.cliente,
    usuario                varchar(63),
    tipo_motivo            integer
);
CREATE INDEX historico_bloqueio_cliente_ix ON norva_fin.historico_bloqueio_cliente (codigo_cliente);

CREATE SEQUENCE norva_fin.sq_cidade START WITH 1100000;
CREATE SEQUENCE norva_fin.sq_ocorrencia_cliente START WITH 1200000;
CREATE SEQUENCE norva_fin.sq_historico_bloqueio_cliente START WITH 1300000;
