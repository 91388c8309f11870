-- Package PKG_NORVA: the session's current company.

-- The company lives in a session setting; a code with decimals is cut to its integer part.
CREATE FUNCTION pkg_norva.set_empresa(p_codigo_empresa numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM set_config('norva.empresa', coalesce(trunc(p_codigo_empresa)::bigint::text, ''), false);
END
$$;

-- Company 1 until the session sets another.
CREATE FUNCTION pkg_norva.get_empresa() RETURNS bigint
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT coalesce(nullif(current_setting('norva.empresa', true), '')::bigint, 1)
$$;
