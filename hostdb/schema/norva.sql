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
    email_suporte               varchar(100),
    -- Visilog route service of the installation: scheme, host and port, and the account there.
    endereco_ws_visilog         varchar(200),
    conta_ws_visilog            bigint
);

-- The tag of the current database session: its backend number and the moment the backend started,
-- so that a later session that is given the same number never sees an earlier session's rows. It is
-- worked out once per session and kept in the session setting norva.sessao, which the view reads.
-- Reading the backend's start needs the owner's rights: a role taken with SET ROLE may not read it.
CREATE FUNCTION norva.marca_sessao() RETURNS text
LANGUAGE sql VOLATILE SECURITY DEFINER AS $$
  SELECT pg_catalog.set_config('norva.sessao',
             pg_catalog.pg_backend_pid() || '@' || pg_catalog.to_char(
                 (SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a),
                 'YYYYMMDDHH24MISSUS'), false)
$$;

CREATE FUNCTION norva.sessao_atual() RETURNS text
LANGUAGE sql VOLATILE AS $$
  SELECT COALESCE(NULLIF(pg_catalog.current_setting('norva.sessao', true), ''), norva.marca_sessao())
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

-- A session that has written no list yet has no tag and sees nothing.
CREATE VIEW norva.clausula_in AS
    SELECT chave, numero, data, caracter
      FROM norva.clausula_in_sessao
     WHERE sessao = pg_catalog.current_setting('norva.sessao', true);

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
