-- Package PKG_INCONSISTENCIA_CONTABIL: inconsistencies found by the online accounting of a session.
-- The accounting routines register what they find (registra_inconsistencia) and then fail with an
-- error carrying the marker CTB_ONLINE (valida_contabilizacao); the error handler writes the pending
-- rows to NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (grava_inconsistencia), lists them and clears the
-- session's state (zera_inconsistencia).

-- Rows left by sessions that ended are dropped first, so that a new session that happens to get
-- the same backend number never inherits them.
CREATE FUNCTION pkg_inconsistencia_contabil.registra_inconsistencia(
    p_codigo_empresa numeric, p_data timestamp, p_chave text, p_especie text,
    p_documento text, p_descricao_erro text) RETURNS void
LANGUAGE sql VOLATILE AS $$
  DELETE FROM norva_fis.inconsistencia_contabil_pendente
   WHERE sessao <> pg_backend_pid()
     AND sessao NOT IN (SELECT pid FROM pg_stat_activity WHERE pid IS NOT NULL);
  INSERT INTO norva_fis.inconsistencia_contabil_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro);
$$;

CREATE FUNCTION pkg_inconsistencia_contabil.valida_contabilizacao() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  n integer;
BEGIN
  SELECT count(*) INTO n
    FROM norva_fis.inconsistencia_contabil_pendente
   WHERE sessao = pg_backend_pid();
  IF n > 0 THEN
    RAISE EXCEPTION 'CTB_ONLINE: a contabilização online encontrou % inconsistência(s).', n;
  END IF;
END
$$;

CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE sql VOLATILE AS $$
  INSERT INTO norva_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM norva_fis.inconsistencia_contabil_pendente
   WHERE sessao = pg_backend_pid()
$$;

CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE sql VOLATILE AS $$
  DELETE FROM norva_fis.inconsistencia_contabil_pendente
   WHERE sessao = pg_backend_pid()
$$;
