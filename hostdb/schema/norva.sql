-- Schema NORVA: session hand-over, global settings, key lists and the registration-answer cache.

-- Connection parameters handed over by the host; rows named '*BDE*...' are consumed by the module.
CREATE TABLE norva.norva_session (
    name    text NOT NULL,
    c_value text,
    n_value numeric
);
CREATE INDEX norva_session_name_ix ON norva.norva_session (name);

-- Global settings of the installation: exactly one row.
CREATE TABLE norva.config_norva (
    id_config                   integer      NOT NULL DEFAULT 1 PRIMARY KEY CHECK (id_config = 1),
    nome_instalacao             varchar(100) NOT NULL,
    versao_banco                varchar(20)  NOT NULL,
    casas_decimais_quantidade   integer      NOT NULL DEFAULT 3,
    casas_decimais_valor        integer      NOT NULL DEFAULT 2,
    contabilizacao_online       integer      NOT NULL DEFAULT 0,
    dias_validade_cache_sefaz   integer      NOT NULL DEFAULT 1,
    email_suporte               varchar(100)
);

-- The tag of the current database session: its backend number and the moment the backend started,
-- so that a later session that is given the same number never sees an earlier session's rows.
-- It reads only the caller's own backend; it runs as its owner because a role taken with SET ROLE may
-- not read its own session's start.
CREATE FUNCTION norva.sessao_atual() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT pg_backend_pid() || '@' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS')
    FROM pg_stat_activity a
   WHERE a.pid = pg_backend_pid()
$$;

-- Key lists. The rows live in an unlogged table tagged with the session that wrote them; the view
-- shows and accepts only the rows of the current database session, so sessions never see each other's lists.
CREATE UNLOGGED TABLE norva.clausula_in_sessao (
    sessao    text    NOT NULL DEFAULT norva.sessao_atual(),
    chave     integer NOT NULL,
    numero    numeric,
    data      timestamp(0) without time zone,
    caracter  varchar(4000)
);
CREATE INDEX clausula_in_sessao_ix ON norva.clausula_in_sessao (sessao, chave);

CREATE VIEW norva.clausula_in AS
    SELECT chave, numero, data, caracter
      FROM norva.clausula_in_sessao
     WHERE sessao = norva.sessao_atual();

-- Optional restriction of companies per database user: a user without rows may use every company.
CREATE TABLE norva.permissao_usuario_empresa (
    usuario         varchar(63) NOT NULL,
    codigo_empresa  bigint      NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- Answers of the state registration service, kept for a day.
CREATE TABLE norva.cache_cadastro (
    cnpj  varchar(20)   NOT NULL,
    uf    varchar(2)    NOT NULL,
    xml   varchar(4000),
    data  timestamp(0) without time zone NOT NULL DEFAULT date_trunc('second', LOCALTIMESTAMP)
);
CREATE INDEX cache_cadastro_ix ON norva.cache_cadastro (cnpj, uf, data);
CREATE INDEX cache_cadastro_data_ix ON norva.cache_cadastro (data);
