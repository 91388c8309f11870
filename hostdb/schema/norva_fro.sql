-- Schema NORVA_FRO: fleet vehicles (equipment) with their models, owners and denominations, and the
-- trip expense sheets on which tolls are posted.

CREATE TABLE norva_fro.modelo (
    codigo_modelo  bigint      NOT NULL PRIMARY KEY,
    descricao      varchar(60) NOT NULL
);

CREATE TABLE norva_fro.proprietario (
    codigo_proprietario  bigint       NOT NULL PRIMARY KEY,
    descricao            varchar(100) NOT NULL,
    cnpj_cpf             varchar(18),
    id_integracao_ravex  varchar(50)
);

CREATE TABLE norva_fro.denominacao (
    codigo_denominacao  bigint      NOT NULL PRIMARY KEY,
    descricao           varchar(60) NOT NULL
);

-- Vehicles. Plates are stored as typed: with a hyphen, with a blank or without separator.
CREATE TABLE norva_fro.equipamento (
    codigo_equipamento   bigint        NOT NULL PRIMARY KEY,
    numero_placa         varchar(10),
    uf_placa             varchar(2),
    codigo_modelo        bigint        REFERENCES norva_fro.modelo,
    codigo_proprietario  bigint        REFERENCES norva_fro.proprietario,
    codigo_denominacao   bigint        REFERENCES norva_fro.denominacao,
    codigo_bem           bigint,
    ativo_inativo        varchar(1)    NOT NULL DEFAULT 'A',
    capacidade_carga     numeric(12,2),
    capacidade_m3        numeric(12,2),
    ano_fabricacao       integer,
    id_integracao_ravex  varchar(50)
);
CREATE INDEX equipamento_placa_ix ON norva_fro.equipamento (numero_placa);

CREATE TABLE norva_fro.grupo_despesa (
    id_grupo_despesa  bigint      NOT NULL PRIMARY KEY,
    descricao         varchar(60) NOT NULL
);

CREATE TABLE norva_fro.tipo_despesa (
    sequencial_tipo_despesa  bigint      NOT NULL PRIMARY KEY,
    descricao                varchar(60) NOT NULL,
    id_grupo_despesa         bigint      REFERENCES norva_fro.grupo_despesa,
    necessita_aprovacao      integer     NOT NULL DEFAULT 0
);

CREATE TABLE norva_fro.categoria_viagem (
    id_categoria_viagem  bigint      NOT NULL PRIMARY KEY,
    descricao            varchar(60) NOT NULL
);

-- Trip expense sheet: one per load manifest. The trip category is not enforced because a missing
-- category is reported by the toll posting itself.
CREATE TABLE norva_fro.lancamento_despesa (
    sequencial_controle   bigint        NOT NULL PRIMARY KEY,
    codigo_equipamento    bigint        NOT NULL REFERENCES norva_fro.equipamento,
    codigo_proprietario   bigint        REFERENCES norva_fro.proprietario,
    data_viagem           timestamp(0) without time zone,
    data_final_viagem     timestamp(0) without time zone,
    quantidade_entrega    integer,
    km_inicial            numeric(12,2),
    km_final              numeric(12,2),
    sequencial_romaneio   bigint,
    id_categoria_viagem   bigint,
    CONSTRAINT lancamento_despesa_romaneio_uk UNIQUE (sequencial_romaneio)
);

-- Expense lines of a sheet: one per expense type.
CREATE TABLE norva_fro.item_lancamento_despesa (
    sequencial_item_lancamento  bigint        NOT NULL PRIMARY KEY,
    sequencial_controle         bigint        NOT NULL REFERENCES norva_fro.lancamento_despesa ON DELETE CASCADE,
    sequencial_tipo_despesa     bigint        NOT NULL REFERENCES norva_fro.tipo_despesa,
    data_ocorrencia             timestamp(0) without time zone,
    valor_despesa               numeric(15,2),
    id_grupo_despesa            bigint,
    origem                      varchar(1),
    codigo_fornecedor           bigint,
    situacao_aprovacao          varchar(1),
    data_criacao                timestamp(0) without time zone,
    usuario_criacao             varchar(63),
    CONSTRAINT item_lancamento_despesa_tipo_uk UNIQUE (sequencial_controle, sequencial_tipo_despesa)
);

CREATE SEQUENCE norva_fro.sq_lancamento_despesa START WITH 1400000;
CREATE SEQUENCE norva_fro.sq_item_lancamento_despesa START WITH 1500000;
