-- Schema NORVA_FIS: companies, fixed assets and the online-accounting inconsistencies.

CREATE TABLE norva_fis.empresa (
    codigo_empresa      bigint       NOT NULL PRIMARY KEY,
    razao_social        varchar(100) NOT NULL,
    nome_fantasia       varchar(100),
    cgc                 varchar(18)  NOT NULL,
    inscricao_estadual  varchar(20),
    endereco            varchar(100),
    cidade              varchar(60),
    uf                  varchar(2)
);

-- Fixed assets; fleet vehicles point at their asset record.
CREATE TABLE norva_fis.bem (
    codigo_bem          bigint        NOT NULL PRIMARY KEY,
    codigo_empresa      bigint        NOT NULL REFERENCES norva_fis.empresa,
    descricao           varchar(100)  NOT NULL,
    numero_patrimonio   varchar(20),
    data_aquisicao      timestamp(0) without time zone,
    valor_aquisicao     numeric(15,2)
);

-- Inconsistencies listed after an online-accounting error.
CREATE TABLE norva_fis.inconsistencia_contabilizacao (
    codigo_empresa  bigint,
    data            timestamp(0) without time zone,
    chave           varchar(60),
    especie         varchar(10),
    documento       varchar(30),
    descricao_erro  varchar(4000)
);

-- Inconsistencies found by the accounting routines and not yet written, per database session.
CREATE UNLOGGED TABLE norva_fis.inconsistencia_contabil_pendente (
    sessao          integer NOT NULL DEFAULT pg_backend_pid(),
    codigo_empresa  bigint,
    data            timestamp(0) without time zone,
    chave           varchar(60),
    especie         varchar(10),
    documento       varchar(30),
    descricao_erro  varchar(4000)
);
CREATE INDEX inconsistencia_contabil_pendente_ix ON norva_fis.inconsistencia_contabil_pendente (sessao);
