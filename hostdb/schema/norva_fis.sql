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

-- Inconsistencies listed after an online-accounting error. Like the key lists, the rows are tagged with
-- the backend that wrote them and the view shows and accepts only the current session's rows, so one
-- user's clearing never empties another user's list.
CREATE UNLOGGED TABLE norva_fis.inconsistencia_contabilizacao_sessao (
    sessao          integer NOT NULL DEFAULT pg_backend_pid(),
    codigo_empresa  bigint,
    data            timestamp(0) without time zone,
    chave           varchar(60),
    especie         varchar(10),
    documento       varchar(30),
    descricao_erro  varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_sessao_ix ON norva_fis.inconsistencia_contabilizacao_sessao (sessao);

CREATE VIEW norva_fis.inconsistencia_contabilizacao AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM norva_fis.inconsistencia_contabilizacao_sessao
     WHERE sessao = pg_backend_pid();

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
