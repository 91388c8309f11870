-- Stand-alone routines of schema NORVA_FRO.

-- Description of a vehicle: denomination and model, then the plate ("CAMINHAO TOCO VW 8.160 - ABC-1234").
CREATE FUNCTION norva_fro.descricao_equipamento(p_codigo_equipamento numeric) RETURNS varchar
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT concat_ws(' - ',
                   nullif(concat_ws(' ', d.descricao, m.descricao), ''),
                   nullif(btrim(e.numero_placa), ''))::varchar
    FROM norva_fro.equipamento e
    LEFT JOIN norva_fro.denominacao d ON d.codigo_denominacao = e.codigo_denominacao
    LEFT JOIN norva_fro.modelo m ON m.codigo_modelo = e.codigo_modelo
   WHERE e.codigo_equipamento = trunc(p_codigo_equipamento)::bigint
$$;
