-- Stand-alone routines of schema NORVA.

-- Session formats expected by the module: dates typed day/month/year are read that way.
CREATE FUNCTION norva.set_nls_parameters() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
  PERFORM set_config('extra_float_digits', '1', false);
END
$$;

-- 1 when the session's user may work with the company. A user with no rows in
-- norva.permissao_usuario_empresa may work with every company.
CREATE FUNCTION norva.permissao_empresa(p_codigo_empresa numeric) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE
           WHEN NOT EXISTS (SELECT 1 FROM norva.permissao_usuario_empresa u
                             WHERE u.usuario = session_user)
             OR EXISTS (SELECT 1 FROM norva.permissao_usuario_empresa u
                         WHERE u.usuario = session_user
                           AND u.codigo_empresa = p_codigo_empresa)
           THEN 1 ELSE 0
         END
$$;

-- Digits of a text, in order; null when there are none (an empty text is null for the host).
-- Not declared STRICT so that the planner can inline it.
CREATE FUNCTION norva.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

-- Registration checks look customers up by the digits of their tax number.
CREATE INDEX cliente_cgc_digitos_ix ON norva_fin.cliente (norva.so_numero(cgc));
